#pragma once

#include <cstddef>
#include <string>

// UTF-8 exactly as RFC 3629 defines it. The C library's decoder is more lenient: it takes lead
// bytes F5 to FD, five- and six-byte forms and code points above U+10FFFF, which no XML file
// and no toolkit text can carry, so a name made of them would be written as a broken file.

// One character at the start of some bytes: its code point and how many bytes it takes.
struct utf8Character {
    char32_t code;
    // 1 to 4; 0 when the bytes there begin no character: a continuation byte, a lead byte C0, C1
    // or F5 to FF, an overlong form, a surrogate (U+D800 to U+DFFF), a code point above U+10FFFF,
    // or a sequence cut short.
    std::size_t length;
};

// The character that starts at `next`, reading no further than `end`.
utf8Character firstUtf8Character(const char* next, const char* end);

// Whether the text is a sequence of such characters and nothing else.
bool isUtf8(const std::string& text);
