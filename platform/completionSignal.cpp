/*
 * Wraps a process-private POSIX semaphore that starts at zero and whose count is the number of
 * completions posted but not yet taken. Both wait and drain consume from that count.
 */
#include "platform/completionSignal.h"

#include <cerrno>

completionSignal::completionSignal() {
    sem_init(&count, 0, 0);
}

completionSignal::~completionSignal() {
    sem_destroy(&count);
}

void completionSignal::post() {
    sem_post(&count);
}

bool completionSignal::wait(const waitDeadline& deadline) {
    if (deadline.unlimited) {
        while (sem_wait(&count) != 0) {
        }
        return true;
    }
    for (;;) {
        // The deadline is an absolute monotonic instant, so retrying after EINTR keeps the same
        // end.
        if (sem_clockwait(&count, CLOCK_MONOTONIC, &deadline.at) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

void completionSignal::drain() {
    while (sem_trywait(&count) == 0) {
    }
}
