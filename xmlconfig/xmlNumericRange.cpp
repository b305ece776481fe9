#include "xmlconfig/xmlNumericRange.h"

#include "xmlconfig/xmlElement.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The number a text begins with, as the C library reads it; 0 when none can be read or it is
// out of range.
double readBound(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() || errno == ERANGE ? 0 : value;
}

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

xmlNumericRange::xmlNumericRange(const wxString& constraint) {
    std::string text = toNarrow(constraint);
    if (text.empty()) {
        return;
    }
    hasLower = text.front() == '(' || text.front() == '[';
    lowerInclusive = text.front() == '[';
    hasUpper = text.back() == ')' || text.back() == ']';
    upperInclusive = text.back() == ']';
    if (hasLower) {
        lower = readBound(text.substr(1, text.find(';') - 1));
    }
    if (hasUpper) {
        std::string::size_type semicolon = text.rfind(';');
        std::string::size_type from = semicolon == std::string::npos ? 0 : semicolon + 1;
        upper = readBound(from < text.size() ? text.substr(from, text.size() - 1 - from) : "");
    }
}

bool xmlNumericRange::contains(double value) const {
    if (hasLower && (lowerInclusive ? value < lower : value <= lower)) {
        return false;
    }
    if (hasUpper && (upperInclusive ? value > upper : value >= upper)) {
        return false;
    }
    return true;
}

std::string xmlNumericRange::describe() const {
    const char* orEqual = " or equal to";
    if (hasLower && hasUpper) {
        std::string between = formatted("between %g", lower) + formatted(" and %g", upper);
        if (lowerInclusive && upperInclusive) {
            return between + " (inclusive)";
        }
        if (lowerInclusive) {
            return between + formatted(" (including %g)", lower);
        }
        if (upperInclusive) {
            return between + formatted(" (including %g)", upper);
        }
        return between + " (not inclusive)";
    }
    if (hasLower) {
        return std::string("greather than") + (lowerInclusive ? orEqual : "") +
               formatted(" %g", lower);
    }
    if (hasUpper) {
        return std::string("less than") + (upperInclusive ? orEqual : "") + formatted(" %g", upper);
    }
    return std::string();
}
