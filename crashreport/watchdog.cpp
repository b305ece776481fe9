#include "crashreport/watchdog.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

volatile sig_atomic_t endingSignal = SIGABRT;

void expire(int) {
    static const char message[] = "The crash report could not be finished; the process ends.\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    watchdog::endProcess(endingSignal);
}

} // namespace

void watchdog::start(int signal) {
    endingSignal = signal;
    struct sigaction action = {};
    action.sa_handler = &expire;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    // Any thread can take the alarm; this one surely can.
    sigset_t alarmSignal;
    sigemptyset(&alarmSignal);
    sigaddset(&alarmSignal, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmSignal, nullptr);
    alarm(limitSeconds);
}

void watchdog::stop() {
    alarm(0);
}

void watchdog::endProcess(int signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Only a signal whose default is to go on gets here.
    _exit(128 + signal);
}
