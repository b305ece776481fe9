#include "platform/waitDeadline.h"

#include <gtest/gtest.h>

namespace {

const long long second = 1000000000LL;

long long nanoseconds(const timespec& t) {
    return t.tv_sec * second + t.tv_nsec;
}

long long monotonicNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

} // namespace

TEST(waitDeadline, inStepAWaitEndsOnTheLastWholeSecondWithinItsTimeout) {
    struct deadlineCase {
        int timeout;
        bool inStep;
    } cases[] = {{1000, true}, {2500, true}, {250, true}, {0, true}, {1000, false}, {10, false}};
    for (const deadlineCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeout) + (c.inStep ? " in step" : ""));
        const long long timeout = c.timeout * 1000000LL;
        const long long before = monotonicNow();
        const waitDeadline deadline = deadlineAfter(c.timeout, c.inStep);
        const long long after = monotonicNow();
        const long long at = nanoseconds(deadline.at);
        EXPECT_FALSE(deadline.unlimited);
        EXPECT_LE(at, after + timeout) << "never beyond the timeout";
        if (c.inStep && c.timeout >= 1000) {
            // A whole second lies within every timeout of a second or more.
            EXPECT_EQ(0, deadline.at.tv_nsec);
            EXPECT_GT(at, before);
            EXPECT_GT(at, before + timeout - second);
        } else if (c.inStep) {
            EXPECT_TRUE(deadline.at.tv_nsec == 0 ? at > before : at >= before + timeout)
                << "a whole second within the timeout, or the whole timeout";
        } else {
            EXPECT_GE(at, before + timeout);
        }
    }
    EXPECT_TRUE(deadlineAfter(-1, true).unlimited);
    EXPECT_TRUE(deadlineAfter(-1).unlimited);
}
