#pragma once

#include <chrono>
#include <functional>

// What a polling helper does between two rounds. The service sleeps a second; tests pace the
// rounds themselves. Called by every helper of a monitor at once, so it must be thread-safe.
class pollPacer {
public:
    // Waits at most the time given, less when the helper is told to stop meanwhile: a monitor
    // then ends at once instead of after its helpers' sleep.
    typedef std::function<void(std::chrono::milliseconds)> waitFunction;

    virtual void betweenRounds(const waitFunction& wait) = 0;

protected:
    // Not virtual: nobody deletes a pacer through this interface, and the service's pacer must stay
    // usable to the very end of the process.
    ~pollPacer() = default;
};

// Sleeps one second: the service's polling period.
pollPacer& secondPollPacer();
