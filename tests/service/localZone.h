#pragma once

#include <cstdlib>
#include <ctime>
#include <string>
#include <wx/datetime.h>

// Puts the process into a named time zone for the life of the object.
class localZone {
public:
    explicit localZone(const char* zone) {
        const char* old = std::getenv("TZ");
        hadOld = old != nullptr;
        if (hadOld) {
            oldZone = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~localZone() {
        if (hadOld) {
            setenv("TZ", oldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool hadOld;
    std::string oldZone;
};

// An instant given in UTC.
inline wxDateTime utc(int year, int month, int day, int hour, int minute, int second = 0,
                      int ms = 0) {
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return wxDateTime(wxLongLong(timegm(&t)) * 1000 + ms);
}

// An instant given in the local zone (not for times a daylight-saving change skips or repeats).
inline wxDateTime local(int year, int month, int day, int hour, int minute, int second = 0,
                        int ms = 0) {
    return wxDateTime(
        static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
        static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
        static_cast<wxDateTime::wxDateTime_t>(second), static_cast<wxDateTime::wxDateTime_t>(ms));
}
