#pragma once

#include "platform/waitDeadline.h"

#include <semaphore.h>

// Counts the completions of one watch for the one thread that waits for them. Waiting on a
// semaphore of its own, an idle watch sleeps and wakes without taking any lock that other
// watches share.
class completionSignal {
public:
    completionSignal();
    ~completionSignal();
    completionSignal(const completionSignal&) = delete;
    completionSignal& operator=(const completionSignal&) = delete;

    void post();
    // Takes one completion, waiting until the deadline at the latest; false when none came.
    bool wait(const waitDeadline& deadline);
    // Forgets every completion not yet taken.
    void drain();

private:
    sem_t count;
};
