#pragma once

#include <csignal>

// The signals through which a supervisor controls the service: SIGTERM and SIGINT stop, SIGHUP is
// a parameter change, SIGUSR1 an interrogation. Each ends a process by default, so the service
// keeps them blocked from its first instructions on and takes them from a signalfd.
constexpr int serviceControlSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGUSR1};

inline sigset_t serviceControlSignalSet() {
    sigset_t controls;
    sigemptyset(&controls);
    for (int signal : serviceControlSignals) {
        sigaddset(&controls, signal);
    }
    return controls;
}

// The same set as the kernel takes it (signal n is bit n - 1), for code that runs before the C
// library is set up.
constexpr unsigned long long serviceControlSignalBits() {
    unsigned long long bits = 0;
    for (int signal : serviceControlSignals) {
        bits |= 1ULL << (signal - 1);
    }
    return bits;
}
