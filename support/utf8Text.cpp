/*
 * Decodes UTF-8 one character at a time: firstUtf8Character checks the lead byte, the narrowed
 * range of the second byte and the continuation bytes, and isUtf8 walks a text with it, failing on
 * the first length 0.
 */
#include "support/utf8Text.h"

namespace {

bool continues(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

utf8Character firstUtf8Character(const char* next, const char* end) {
    const utf8Character none = {0, 0};
    if (next >= end) {
        return none;
    }
    const auto lead = static_cast<unsigned char>(*next);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length;
    char32_t code;
    // The range the second byte must lie in: narrower than a continuation byte's after the lead
    // bytes whose sequences could otherwise be overlong, surrogates or beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        // E0 80 80 is rejected this way: after E0 the second byte must be A0 or above.
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return none;
    }
    // Checked before next[1] is read, so a cut sequence reads no further than end.
    if (static_cast<std::size_t>(end - next) < length) {
        return none;
    }
    const auto second = static_cast<unsigned char>(next[1]);
    if (second < low || second > high) {
        return none;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(next[i]);
        if (!continues(byte)) {
            return none;
        }
        // E2 82 AC gives 2, then 0x82, then 0x20AC.
        code = (code << 6) | (byte & 0x3F);
    }
    return {code, length};
}

bool isUtf8(const std::string& text) {
    const char* next = text.data();
    const char* const end = next + text.size();
    // An empty text passes, as the loop never runs.
    while (next < end) {
        const std::size_t length = firstUtf8Character(next, end).length;
        if (length == 0) {
            return false;
        }
        next += length;
    }
    return true;
}
