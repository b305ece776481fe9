#include "platform/waitDeadline.h"

#include <cerrno>
#include <unistd.h>

namespace {

const long nanosecondsPerSecond = 1000000000L;

} // namespace

waitDeadline deadlineAfter(int timeout, bool inStep) {
    waitDeadline deadline{timeout < 0, {}};
    if (deadline.unlimited) {
        return deadline;
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    deadline.at.tv_sec = now.tv_sec + timeout / 1000;
    deadline.at.tv_nsec = now.tv_nsec + (timeout % 1000) * 1000000L;
    if (deadline.at.tv_nsec >= nanosecondsPerSecond) {
        deadline.at.tv_sec += 1;
        deadline.at.tv_nsec -= nanosecondsPerSecond;
    }
    // The whole second at or before the end lies within the wait unless it is now or earlier.
    if (inStep && deadline.at.tv_sec > now.tv_sec) {
        deadline.at.tv_nsec = 0;
    }
    return deadline;
}

void sleepUntil(const waitDeadline& deadline) {
    if (deadline.unlimited) {
        for (;;) {
            pause();
        }
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline.at, nullptr) == EINTR) {
    }
}
