#pragma once

#include <string>

// SMTP carries lines that end in CR LF: every CR LF stays, and every lone CR or LF becomes one.
std::string withCrlfLineEnds(const std::string& text);

// A text that must stay on one header line or one SMTP command: each line break (CR LF, or a
// lone CR or LF) becomes a space, so that it can never start a field or a command of its own.
std::string withoutLineBreaks(const std::string& text);
