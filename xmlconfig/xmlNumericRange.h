#pragma once

#include <string>
#include <wx/string.h>

// The interval a number must lie in, written like "[1;65535]", "(0;" or ";100]": a bracket for a
// bound that belongs to the interval, a parenthesis for one that does not, nothing for no bound.
struct xmlNumericRange {
    explicit xmlNumericRange(const wxString& constraint);

    bool contains(double value) const;
    // In words for a validation message; the empty text when there is no bound.
    std::string describe() const;

    bool hasLower = false;
    bool hasUpper = false;
    bool lowerInclusive = false;
    bool upperInclusive = false;
    double lower = 0;
    double upper = 0;
};
