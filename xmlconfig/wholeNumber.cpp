/*
 * Parses a whole decimal number into a long, refusing trailing characters, overflow and values
 * outside the 32-bit range.
 */
#include "xmlconfig/wholeNumber.h"

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <string>

bool readWholeInt32(const wxString& text, long& value) {
    std::wstring wide = text.ToStdWstring();
    // wcstoll sets errno only on overflow, so a stale ERANGE left here would refuse a good number.
    errno = 0;
    wchar_t* end = nullptr;
    long long read = std::wcstoll(wide.c_str(), &end, 10);
    if (end == wide.c_str() || *end != L'\0' || errno == ERANGE || read < INT32_MIN ||
        read > INT32_MAX) {
        return false;
    }
    value = static_cast<long>(read);
    return true;
}
