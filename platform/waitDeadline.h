#pragma once

#include <time.h>

// When a wait of at most some milliseconds ends, on the monotonic clock.
struct waitDeadline {
    // No limit: the wait ends only when what it waits for comes.
    bool unlimited;
    timespec at;
};

// A moment within every second of the monotonic clock, as nanoseconds past the whole second, at
// which one waiter's waits end. Waiters of different phases wake apart, each once a second at
// most, instead of all at the same instant.
struct wakePhase {
    long nanoseconds;
};

// How many instants of the second the phases fall on. The system wakes a crowd of sleepers at
// one instant far more cheaply than each at an instant of its own, yet thousands at once make the
// load soar: a few crowds keep most of that saving, and a thousand waiters make crowds of about
// sixty.
const long long wakeInstants = 16;
// A phase for the next waiter: one of the wakeInstants instants, which successive waiters fill
// evenly, however many come.
wakePhase nextWakePhase();

// A deadline the timeout (negative: without limit) from now.
waitDeadline deadlineAfter(int timeout);
// A deadline at the last moment of the waiter's phase within the timeout from now, when one lies
// after now; otherwise the whole timeout. A waiter that waits again as soon as it wakes thus
// keeps waking at its own phase, once a second.
waitDeadline deadlineInPhase(int timeout, wakePhase phase);
// The same, from the given moment of the monotonic clock.
waitDeadline deadlineInPhase(const timespec& now, int timeout, wakePhase phase);
// Sleeps until the deadline.
void sleepUntil(const waitDeadline& deadline);
