#pragma once

#include <ctime>
#include <string>

// Header fields that every message must carry.

// The Date field's value for an instant, in the local time zone, e.g.
// "Tue, 05 Mar 2024 14:07:09 +0100"; English names whatever the locale.
std::string messageDate(std::time_t when);

// A fresh, globally unique Message-ID value, "<random@domain>", its domain taken from the
// sender's address ("localhost" when it has no plain domain).
std::string newMessageId(const std::string& sender);

// One header field as "Name: value" lines ending in CR LF, folded as RFC 5322 says: a line that
// would pass 78 characters is broken before a space, which stays at the start of the next line,
// so that unfolding (removing the CR LF) gives the value back exactly. A value without a place
// to break stays on one line.
std::string foldedField(const std::string& name, const std::string& value);
