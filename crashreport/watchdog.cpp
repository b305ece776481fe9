#include "crashreport/watchdog.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The signal whose default action ends the process when the report goes wrong.
volatile sig_atomic_t signalAtEnd = SIGABRT;

void expire(int) {
    static const char message[] = "The crash report could not be finished; the process ends.\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    watchdog::endProcess(signalAtEnd);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void unblock(int signal) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

} // namespace

void watchdog::start(int signal) {
    signalAtEnd = signal;
    handle(SIGALRM, &expire);
    // Any thread can take the alarm; this one surely can.
    unblock(SIGALRM);
    alarm(limitSeconds);
}

void watchdog::stop() {
    alarm(0);
}

int watchdog::endingSignal() {
    return signalAtEnd;
}

void watchdog::endProcess(int signal) {
    handle(signal, SIG_DFL);
    unblock(signal);
    raise(signal);
    // Only a signal whose default is to go on gets here.
    _exit(128 + signal);
}
