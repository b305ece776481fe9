#pragma once

#include "platform/messageTable.h"

#include <cstdint>
#include <string>
#include <vector>

// The Application event log stand-in. Every event becomes one line in
// $QV_ROOT/var/log/eventlog/Application.log: local time, type, source, identifier in hex, and the
// source's message text with the insertion strings in place. The same line goes to syslog(3) and,
// when standard error is a terminal, to standard error. Control characters (C0 and C1) and the
// Unicode line breaks in the text are written as escapes, and so is the backslash that starts every
// escape, so that every event stays one line and no text can pass for another entry.

namespace eventType {
constexpr std::uint16_t success = 0;
constexpr std::uint16_t error = 1;
constexpr std::uint16_t warning = 2;
constexpr std::uint16_t information = 4;
} // namespace eventType

class eventSource;

// Opens the source for reporting; its texts come from the given table, which must outlive it.
eventSource* registerEventSource(const std::string& sourceName, const messageTable& messages);

// Closes the source; false for a null source.
bool deregisterEventSource(eventSource* source);

// Writes one event. False for a null source or when the line could not be written to the log
// file.
bool reportEvent(eventSource* source, std::uint16_t type, std::uint32_t id,
                 const std::vector<std::string>& strings);

// The text with CR, LF, tab and the other control characters written as \r, \n, \t and \xHH,
// the C1 control characters U+0080 to U+009F (U+0085 among them) as \u0080 to \u009F, U+2028 and
// U+2029 as \u2028 and \u2029, and the backslash as \\.
std::string oneLineText(const std::string& text);
