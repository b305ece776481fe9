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
    wxDateTime::Tm local = moment.GetTm(wxDateTime::Local);
    // The C library's standard offset, in seconds west of UTC.
    tzset();
    long east = -timezone;
    long offset = std::labs(east);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d %c%02ld%02ld %s, %02d %s %04d", local.hour,
                  local.min, east >= 0 ? '+' : '-', offset / 3600, offset % 3600 / 60,
                  weekdays[local.GetWeekDay()], local.mday, months[local.mon], local.year);
    return text;
}
