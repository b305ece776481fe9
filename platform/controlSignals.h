#pragma once

#include <csignal>
#include <initializer_list>

// The signals through which a supervisor controls the service: SIGTERM and SIGINT stop, SIGHUP is
// a parameter change, SIGUSR1 an interrogation. Each ends a process by default, so the service
// keeps them blocked from its first instruction on and takes them from a signalfd.
inline sigset_t serviceControlSignalSet() {
    sigset_t controls;
    sigemptyset(&controls);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) {
        sigaddset(&controls, signal);
    }
    return controls;
}
