/*
 * Compares the local time of day, in milliseconds since midnight, against a window whose clamped
 * minute bounds are scaled to milliseconds.
 */
#include "service/qvTimeRestriction.h"

#include <algorithm>
#include <wx/datetime.h>

namespace {

const long long minuteMs = 60 * 1000;
const long long lastMinuteOfDay = 23 * 60 + 59;

// Minutes since midnight, clamped into the day; wide enough for any int input.
long long minuteOfDay(int hour, int minute) {
    long long total = static_cast<long long>(hour) * 60 + minute;
    return std::min(std::max(total, 0LL), lastMinuteOfDay);
}

} // namespace

qvTimeRestriction::qvTimeRestriction(int fh, int fm, int th, int tm)
    : fromHour(fh), fromMinute(fm), toHour(th), toMinute(tm) {}

bool qvTimeRestriction::isAllowed(const wxDateTime& now) const {
    wxDateTime::Tm local = now.GetTm(wxDateTime::Local);
    // A closing bound is an instant, so 17:00 allows 17:00:00.000 but not a second later.
    long long clock = ((local.hour * 60LL + local.min) * 60 + local.sec) * 1000 + local.msec;
    long long opening = minuteOfDay(fromHour, fromMinute) * minuteMs;
    long long closing = minuteOfDay(toHour, toMinute) * minuteMs;
    // An ordinary window: 08:00..17:00 gives 28,800,000..61,200,000 ms.
    if (opening < closing) {
        return opening <= clock && clock <= closing;
    }
    // Wraps midnight; with equal bounds one side always holds.
    return clock >= opening || clock <= closing;
}
