/*
 * Both functions read a realtime clock as nanoseconds since the epoch; the coarse clock gives the
 * floor.
 */
#include "platform/changeClock.h"

#include <time.h>

namespace {

changeInstant read(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return changeInstant(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

changeInstant changeFloorNow() {
    return read(CLOCK_REALTIME_COARSE);
}

changeInstant changeCeilingNow() {
    return read(CLOCK_REALTIME);
}
