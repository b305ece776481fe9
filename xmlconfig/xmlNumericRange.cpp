#include "xmlconfig/xmlNumericRange.h"

#include "xmlconfig/xmlElement.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digitsFrom(const std::string& text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    return i;
}

// How many characters at the start of the text make a decimal number (white space, sign, digits
// with a decimal point, exponent); 0 when none. Bounds are decimal, as every number of a
// configuration is: the C library would also read hex, "inf" and "nan".
std::size_t decimalPrefix(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t end = digitsFrom(text, i);
    bool anyDigit = end > i;
    if (end < text.size() && text[end] == '.') {
        std::size_t fraction = digitsFrom(text, end + 1);
        anyDigit = anyDigit || fraction > end + 1;
        end = fraction;
    }
    if (!anyDigit) {
        return 0;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        std::size_t digits = digitsFrom(text, exponent);
        if (digits > exponent) {
            end = digits;
        }
    }
    return end;
}

// The decimal number a text begins with, as the C library reads it; 0 when none can be read or
// it is out of range.
double readBound(const std::string& text) {
    std::size_t length = decimalPrefix(text);
    if (length == 0) {
        return 0;
    }
    errno = 0;
    double value = std::strtod(text.substr(0, length).c_str(), nullptr);
    return errno == ERANGE ? 0 : value;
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
    // Not a number lies in no interval, and every comparison with it would be false.
    if (std::isnan(value)) {
        return false;
    }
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
