#pragma once

#include "service/qvRestriction.h"

// Allows a window of the day, both ends inclusive; a window whose opening is not before its
// closing runs across midnight, and equal bounds allow the whole day.
//
// The window is read on the local wall clock: a moment is allowed by the time of day it shows.
// A bound inside an hour that a daylight-saving change skips therefore takes effect at the first
// instant the clock shows past it, and a bound inside a repeated hour applies on both passes.
// Bounds out of range are brought into the day: hour * 60 + minute is clamped to 00:00..23:59,
// so 24:00 closes at 23:59 and a negative bound opens at midnight.
class qvTimeRestriction : public qvRestriction {
public:
    qvTimeRestriction(int fromHour, int fromMinute, int toHour, int toMinute);
    bool isAllowed(const wxDateTime& now) const override;

private:
    int fromHour;
    int fromMinute;
    int toHour;
    int toMinute;
};
