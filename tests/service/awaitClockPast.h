#pragma once

#include "service/entryChanges.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>

// When the entry at the path last changed its status; longAgo when it cannot be read.
inline changeInstant statusChange(const char* path) {
    struct statx status;
    if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_CTIME, &status) != 0) {
        return longAgo;
    }
    return changeInstant(status.stx_ctime.tv_sec) * 1000000000 + status.stx_ctime.tv_nsec;
}

// Waits until the clock that stamps changes has passed the entry's last change, so that what the
// test does from now on counts as later.
inline void awaitClockPast(const std::string& path) {
    const changeInstant changed = statusChange(path.c_str());
    ASSERT_NE(longAgo, changed) << path;
    while (changeFloorNow() <= changed) {
        std::this_thread::yield();
    }
}
