/*
 * Converts bytes to and from two upper-case hexadecimal digits each, high half first.
 */
#include "support/hexText.h"

std::string hexEncode(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // A byte 0x3C gives "3" from its high half, then "C" from its low half (12).
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::string hexDecode(const std::string& text) {
    std::string bytes(text.size() / 2, '\0');
    for (std::string::size_type i = 0; i < bytes.size(); ++i) {
        bytes[i] =
            static_cast<char>((hexDigitValue(text[2 * i]) << 4) | hexDigitValue(text[2 * i + 1]));
    }
    return bytes;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Lower-case digits also come here and count as 0.
    return 0;
}
