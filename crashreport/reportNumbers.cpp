/*
 * Formats numbers into 24-byte numberText buffers without allocating; twenty decimal digits, a
 * sign and the null fit.
 */
#include "crashreport/reportNumbers.h"

namespace {

numberText inBase(std::uint64_t value, unsigned base, int minimumDigits, bool negative) {
    char digits[24];
    int count = 0;
    // Digits come out least significant first and are reversed below. hex8(0x1a) collects "a1",
    // pads it to "a1000000", then writes "0000001a". The do loop writes "0" for a value of 0.
    do {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    while (count < minimumDigits) {
        digits[count++] = '0';
    }
    numberText result;
    int at = 0;
    if (negative) {
        result.text[at++] = '-';
    }
    while (count > 0) {
        result.text[at++] = digits[--count];
    }
    result.text[at] = '\0';
    return result;
}

} // namespace

numberText hex8(std::uint64_t value) {
    return inBase(value, 16, 8, false);
}

numberText hex(std::uint64_t value) {
    return inBase(value, 16, 1, false);
}

numberText dec(std::int64_t value) {
    // The magnitude of the most negative value still fits the unsigned type.
    std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    return inBase(magnitude, 10, 1, value < 0);
}
