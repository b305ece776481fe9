#pragma once

// What the benchmarks of the graphical programs share: a clock, and the toolkit's pending work
// done, as a user's screen would show it.

#include <chrono>
#include <wx/app.h>

using clock_type = std::chrono::steady_clock;

inline double millisecondsSince(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Processes pending events, posted calls and idle handlers: what showing a window leaves to do.
inline void pump() {
    for (int pass = 0; pass < 3; ++pass) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}
