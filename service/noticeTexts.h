#pragma once

#include <string>
#include <wx/datetime.h>

// A duration as "%H hours %M minutes": hours with at least two digits, minutes 00 to 59, seconds
// dropped.
std::string formatDuration(const wxTimeSpan& duration);

// A moment in local time as "14:05 +0100 Tue, 22 Mar 2022", with the local zone's offset from UTC
// in effect at that moment (daylight saving included); the names are English.
std::string formatTimestamp(const wxDateTime& moment);
