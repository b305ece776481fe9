#include "service/entryChanges.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

changeInstant instantOf(const statx_timestamp& time) {
    return changeInstant(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The grain of a file system's time stamp, as the stamp shows it: a file system cuts its stamps
// down to its grain, so their nanoseconds are a multiple of it. A stamp without a part of a second
// may come from one that keeps two seconds (FAT).
changeInstant grainOf(changeInstant stamp) {
    const changeInstant second = 1000000000;
    const changeInstant nanoseconds = stamp % second;
    if (nanoseconds == 0) {
        return coarsestStampGrain;
    }
    changeInstant grain = 1;
    while (nanoseconds % (grain * 10) == 0) {
        grain *= 10;
    }
    return grain;
}

bool entriesChangedSince(int directory, changeInstant since) {
    struct statx status;
    return statx(directory, "", AT_EMPTY_PATH, STATX_CTIME, &status) == 0 &&
           stampAtOrAfter(instantOf(status.stx_ctime), since);
}

changeInstant entryArrival(int directory, const char* name, bool& isDirectory) {
    struct statx status;
    if (statx(directory, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_CTIME | STATX_BTIME,
              &status) != 0) {
        isDirectory = false;
        return longAgo;
    }
    isDirectory = S_ISDIR(status.stx_mode);
    if (isDirectory && (status.stx_mask & STATX_BTIME) != 0) {
        return instantOf(status.stx_btime);
    }
    return instantOf(status.stx_ctime);
}

} // namespace

bool stampAtOrAfter(changeInstant stamp, changeInstant since) {
    if (stamp >= since) {
        return true;
    }
    // Only stamps of real moments can have been cut down.
    return stamp > 0 && since - stamp < grainOf(stamp);
}

arrivalTest::arrivalTest(int d, changeInstant s)
    : directory(d), since(s), entriesChanged(s != farFuture && entriesChangedSince(d, s)) {}

bool arrivalTest::arrived(const char* name, changeInstant& arrival, bool& isDirectory) const {
    if (!entriesChanged) {
        return false;
    }
    arrival = entryArrival(directory, name, isDirectory);
    return stampAtOrAfter(arrival, since);
}
