#pragma once

#include "service/entryChanges.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

// Waits until the clock that stamps changes has passed the entry's last change, so that what the
// test does from now on counts as later.
inline void awaitClockPast(const std::string& path) {
    const changeInstant changed = statusChange(path.c_str());
    ASSERT_NE(longAgo, changed) << path;
    while (changeFloorNow() <= changed) {
        std::this_thread::yield();
    }
}
