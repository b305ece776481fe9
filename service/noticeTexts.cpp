#include "service/noticeTexts.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

std::string formatDuration(const wxTimeSpan& duration) {
    return duration.Format("%H hours %M minutes").ToStdString();
}

std::string formatTimestamp(const wxDateTime& moment) {
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The wall clock and the offset come from one conversion, so that they agree at every
    // instant, daylight saving and its changes included.
    const std::time_t seconds = moment.GetTicks();
    std::tm local{};
    localtime_r(&seconds, &local);
    const long east = local.tm_gmtoff;
    const long offset = std::labs(east);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d %c%02ld%02ld %s, %02d %s %04d", local.tm_hour,
                  local.tm_min, east >= 0 ? '+' : '-', offset / 3600, offset % 3600 / 60,
                  weekdays[local.tm_wday], local.tm_mday, months[local.tm_mon],
                  local.tm_year + 1900);
    return text;
}
