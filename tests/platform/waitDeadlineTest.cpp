#include "platform/waitDeadline.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

const long long second = 1000000000LL;
const long long millisecond = 1000000LL;

long long nanoseconds(const timespec& t) {
    return t.tv_sec * second + t.tv_nsec;
}

timespec moment(long long ns) {
    return timespec{static_cast<time_t>(ns / second), static_cast<long>(ns % second)};
}

long long monotonicNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

// An arbitrary moment of the monotonic clock, a little past a whole second.
const long long origin = 86400 * second + 123 * millisecond;

} // namespace

TEST(waitDeadline, aWaitInPhaseEndsAtTheLastMomentOfItsPhaseWithinTheTimeout) {
    struct deadlineCase {
        long long now;
        int timeout;
        long phase;
        long long expected;
    } cases[] = {
        {origin, 1000, 0, origin - 123 * millisecond + second},
        {origin, 1000, 500 * millisecond, origin - 123 * millisecond + 500 * millisecond},
        {origin, 1000, 123 * millisecond, origin + second}, // now itself is in phase: a whole wait
        {origin, 2500, 900 * millisecond, origin - 123 * millisecond + second + 900 * millisecond},
        {origin, 250, 300 * millisecond, origin - 123 * millisecond + 300 * millisecond},
        {origin, 250, 0, origin + 250 * millisecond}, // no moment of the phase within: all of it
        {origin, 0, 0, origin},
    };
    for (const deadlineCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeout) + " ms, phase " + std::to_string(c.phase));
        const waitDeadline deadline = deadlineInPhase(moment(c.now), c.timeout, wakePhase{c.phase});
        EXPECT_FALSE(deadline.unlimited);
        EXPECT_EQ(c.expected, nanoseconds(deadline.at));
    }
    EXPECT_TRUE(deadlineInPhase(-1, wakePhase{0}).unlimited);
    EXPECT_TRUE(deadlineAfter(-1).unlimited);
    const long long before = monotonicNow();
    const long long at = nanoseconds(deadlineAfter(10).at);
    EXPECT_GE(at, before + 10 * millisecond);
    EXPECT_LE(at, monotonicNow() + 10 * millisecond);
}

// Many idle waiters must not all wake at the same instant: each keeps a phase of its own, shared
// by a crowd of limited size, and the crowds spread evenly over the second.
TEST(waitDeadline, waitersWakeInSmallCrowdsEachAtItsOwnPhaseOnceASecond) {
    const int waiters = 1000;
    std::map<long long, int> crowds;
    for (int n = 0; n < waiters; ++n) {
        const wakePhase phase = nextWakePhase();
        // Each wakes at its deadline, works a little, and waits again: the same phase, a second
        // later each time, never more often.
        long long now = origin + (n % 7) * millisecond;
        long long last = 0;
        for (int round = 0; round < 3; ++round) {
            const long long at = nanoseconds(deadlineInPhase(moment(now), 1000, phase).at);
            ASSERT_GT(at, now);
            ASSERT_LE(at, now + second);
            ASSERT_EQ(phase.nanoseconds, at % second) << "waiter " << n << " keeps its phase";
            if (round > 0) {
                ASSERT_EQ(second, at - last) << "one wake-up a second";
            }
            last = at;
            now = at + 3 * millisecond;
        }
        ++crowds[last % second];
    }
    // Every instant takes its share, and a thousand waiters make crowds of at most 64.
    ASSERT_EQ(static_cast<std::size_t>(wakeInstants), crowds.size());
    for (const auto& crowd : crowds) {
        EXPECT_EQ(0, crowd.first % (second / wakeInstants));
        EXPECT_LE(crowd.second, waiters / wakeInstants + 2);
        EXPECT_GE(crowd.second, waiters / wakeInstants - 2);
    }
}
