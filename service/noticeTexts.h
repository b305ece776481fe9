#pragma once

#include <string>
#include <wx/datetime.h>

// A duration as "%H hours %M minutes": hours with at least two digits, minutes 00 to 59, seconds
// dropped.
std::string formatDuration(const wxTimeSpan& duration);

// A moment in local time as "14:05 +0100 Tue, 22 Mar 2022". The offset is the local zone's
// standard offset from UTC, without daylight saving; the names are English.
std::string formatTimestamp(const wxDateTime& moment);
