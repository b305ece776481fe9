#pragma once

#include <cstdint>

// The number forms of the crash report, formed in small fixed buffers: a crash report must not
// allocate.
struct numberText {
    char text[24];
};

// Lower-case hexadecimal, at least eight digits; longer values are written whole.
numberText hex8(std::uint64_t value);
// Lower-case hexadecimal without padding.
numberText hex(std::uint64_t value);
// Signed decimal.
numberText dec(std::int64_t value);
