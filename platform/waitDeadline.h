#pragma once

#include <time.h>

// When a wait of at most some milliseconds ends, on the monotonic clock.
struct waitDeadline {
    // No limit: the wait ends only when what it waits for comes.
    bool unlimited;
    timespec at;
};

// A deadline the timeout (negative: without limit) from now. In step: the last whole second of
// the monotonic clock within the timeout, when there is one, so that the waits of many threads end
// together: a system wakes a crowd of sleepers at one instant much more cheaply than one by one.
waitDeadline deadlineAfter(int timeout, bool inStep = false);
// Sleeps until the deadline.
void sleepUntil(const waitDeadline& deadline);
