#pragma once

#include <string>

// Binary strings written as hexadecimal text, two upper-case digits per byte.

std::string hexEncode(const std::string& bytes);

// size / 2 bytes (an odd last digit is ignored); characters other than 0-9 and A-F count as 0.
std::string hexDecode(const std::string& text);

int hexDigitValue(char c);
