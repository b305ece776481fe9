#pragma once

#include "service/dirMonitorPoll.h"
#include "service/dirMonitorWin32.h"
#include "service/pollPacer.h"

#include <functional>
#include <vector>

// The two kinds of directory monitor, for tests of what both must do; the polling one is paced
// by the pacer given.
struct monitorKind {
    const char* name;
    std::function<dirMonitor*()> make;
};

inline std::vector<monitorKind> monitorKinds(pollPacer& pacer) {
    return {
        {"change notification", [] { return new dirMonitorWin32; }},
        {"polling", [&pacer] { return new dirMonitorPoll(pacer); }},
    };
}
