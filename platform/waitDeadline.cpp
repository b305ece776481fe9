/*
 * Computes monotonic-clock deadlines for waits, either a plain timeout from now or one moved
 * earlier so that it ends at the waiter's phase of the second, and sleeps until them. A shared
 * atomic counter hands each caller of nextWakePhase the next phase. A negative timeout gives an
 * unlimited deadline.
 */
#include "platform/waitDeadline.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

const long long nanosecondsPerSecond = 1000000000LL;

long long nanoseconds(const timespec& t) {
    return t.tv_sec * nanosecondsPerSecond + t.tv_nsec;
}

timespec moment(long long ns) {
    return timespec{static_cast<time_t>(ns / nanosecondsPerSecond),
                    static_cast<long>(ns % nanosecondsPerSecond)};
}

timespec monotonicNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

waitDeadline limited(const timespec& now, int timeout) {
    return waitDeadline{false, moment(nanoseconds(now) + timeout * 1000000LL)};
}

} // namespace

wakePhase nextWakePhase() {
    // Steps of the golden ratio's fractional part: the phases never bunch, whatever their count.
    const long long goldenStep = 618033989LL;
    static std::atomic<unsigned long long> waiters(0);
    // For counter 1: spread is 618033989 ns and an instant is 62500000 ns, so the phase rounds
    // down to 9 × 62500000 = 562500000.
    const long long spread = (waiters++ * goldenStep) % nanosecondsPerSecond;
    const long long instant = nanosecondsPerSecond / wakeInstants;
    return wakePhase{static_cast<long>(spread / instant * instant)};
}

waitDeadline deadlineAfter(int timeout) {
    if (timeout < 0) {
        return waitDeadline{true, {}};
    }
    return limited(monotonicNow(), timeout);
}

waitDeadline deadlineInPhase(int timeout, wakePhase phase) {
    if (timeout < 0) {
        return waitDeadline{true, {}};
    }
    return deadlineInPhase(monotonicNow(), timeout, phase);
}

waitDeadline deadlineInPhase(const timespec& now, int timeout, wakePhase phase) {
    if (timeout < 0) {
        return waitDeadline{true, {}};
    }
    const long long start = nanoseconds(now);
    const long long end = start + timeout * 1000000LL;
    // The double modulo keeps offset within [0, 1 s) even when end lies below the phase. For
    // example, an end at 2.3 s with phase 0.5 s gives an offset of 0.8 s and a deadline of 1.5 s.
    const long long offset =
        ((end - phase.nanoseconds) % nanosecondsPerSecond + nanosecondsPerSecond) %
        nanosecondsPerSecond;
    const long long inPhase = end - offset;
    return inPhase > start ? waitDeadline{false, moment(inPhase)} : limited(now, timeout);
}

void sleepUntil(const waitDeadline& deadline) {
    if (deadline.unlimited) {
        // An unlimited wait never returns; only a signal handler that leaves the thread ends it.
        for (;;) {
            pause();
        }
    }
    // The absolute deadline lets an interrupted sleep resume without drifting.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline.at, nullptr) == EINTR) {
    }
}
