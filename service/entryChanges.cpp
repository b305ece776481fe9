#include "service/entryChanges.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

changeInstant read(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return changeInstant(now.tv_sec) * 1000000000 + now.tv_nsec;
}

changeInstant instantOf(const statx_timestamp& time) {
    return changeInstant(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool entriesChangedSince(int directory, changeInstant since) {
    struct statx status;
    return statx(directory, "", AT_EMPTY_PATH, STATX_CTIME, &status) == 0 &&
           instantOf(status.stx_ctime) >= since;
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

changeInstant changeFloorNow() {
    return read(CLOCK_REALTIME_COARSE);
}

changeInstant changeCeilingNow() {
    return read(CLOCK_REALTIME);
}

arrivalTest::arrivalTest(int d, changeInstant s)
    : directory(d), since(s), entriesChanged(s != farFuture && entriesChangedSince(d, s)) {}

bool arrivalTest::arrived(const char* name, changeInstant& arrival, bool& isDirectory) const {
    if (!entriesChanged) {
        return false;
    }
    arrival = entryArrival(directory, name, isDirectory);
    return arrival >= since;
}
