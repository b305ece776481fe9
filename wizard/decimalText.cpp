/*
 * Parses base-10 text to a long, refusing values outside the 32-bit signed range.
 */
#include "wizard/decimalText.h"

#include <cstdint>

bool decimalValue(const wxString& text, long& value) {
    long parsed;
    if (!text.ToLong(&parsed, 10) || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = parsed;
    return true;
}
