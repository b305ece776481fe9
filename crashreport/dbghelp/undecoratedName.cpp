#include "crashreport/dbghelp/undecoratedName.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <string>

namespace {

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool isIdentifierCharacter(char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// After "operator" at `at`: the length of the operator's own symbol, so that the brackets and
// angle brackets inside it are not taken for nesting.
std::size_t operatorSymbolLength(const char* at) {
    if (startsWith(at, "()") || startsWith(at, "[]")) {
        return 2;
    }
    std::size_t length = 0;
    while (at[length] != '\0' && std::strchr("<>=!+-*/%^&|~,", at[length]) != nullptr) {
        ++length;
    }
    return length;
}

// The closing bracket that matches the one at `open`, or the terminator when there is none.
const char* matchingClose(const char* open) {
    int depth = 0;
    for (const char* p = open; *p != '\0'; ++p) {
        if (*p == '(' || *p == '<' || *p == '{' || *p == '[') {
            ++depth;
        } else if ((*p == ')' || *p == '>' || *p == '}' || *p == ']') && --depth == 0) {
            return p;
        }
    }
    return open + std::strlen(open);
}

// The part of a demangled name that names the function: from the start of its qualified name to
// its own parameter list, found by scanning at nesting depth 0. A parameter list followed by "::"
// belongs to an enclosing function: the function is a lambda or a member of a local class, and
// the enclosing function's signature is part of its name.
void nameOnly(const char* text, const char*& begin, const char*& end) {
    begin = text;
    end = text + std::strlen(text);
    const char* lastSpace = nullptr;
    const char* spaceBefore = nullptr;
    int depth = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (startsWith(p, "operator") && (p == text || !isIdentifierCharacter(p[-1])) &&
            !isIdentifierCharacter(p[8])) {
            p += 8 + operatorSymbolLength(p + 8);
            if (*p == '\0') {
                break;
            }
        }
        char c = *p;
        if (c == '(' && depth == 0 && !startsWith(p, "(anonymous namespace)")) {
            const char* close = matchingClose(p);
            if (*close == '\0' || !startsWith(close + 1, "::")) {
                end = p;
                break;
            }
            p = close;
        } else if (c == '(' || c == '<' || c == '{' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == '>' || c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ' ' && depth == 0) {
            spaceBefore = lastSpace;
            lastSpace = p;
        }
    }
    // A return type stands before the name, separated by a blank at depth 0; "operator bool" and
    // its kind keep their blank.
    if (lastSpace != nullptr && lastSpace < end) {
        const char* cut = lastSpace;
        if (cut - text >= 8 && startsWith(cut - 8, "operator")) {
            cut = spaceBefore;
        }
        if (cut != nullptr) {
            begin = cut + 1;
        }
    }
}

void copy(const char* begin, const char* end, char* into, std::size_t size) {
    std::size_t length = static_cast<std::size_t>(end - begin);
    if (length >= size) {
        length = size - 1;
    }
    std::memcpy(into, begin, length);
    into[length] = '\0';
}

} // namespace

void undecoratedName(const char* name, char* into, std::size_t size) {
    if (size == 0) {
        return;
    }
    // A symbol version ("@@GLIBC_2.34") is decoration too.
    const char* version = std::strchr(name, '@');
    std::string bare(name, version != nullptr ? version : name + std::strlen(name));
    int status = 0;
    char* demangled = startsWith(bare.c_str(), "_Z")
                          ? abi::__cxa_demangle(bare.c_str(), nullptr, nullptr, &status)
                          : nullptr;
    if (demangled == nullptr) {
        copy(bare.data(), bare.data() + bare.size(), into, size);
        return;
    }
    const char* begin;
    const char* end;
    nameOnly(demangled, begin, end);
    // A part the compiler split off or specialised ("[clone .cold]") is code of its own, and the
    // offset counts from its start: its marks stay.
    std::string function(begin, end);
    if (const char* clones = std::strstr(end, " [clone ")) {
        function += clones;
    }
    copy(function.data(), function.data() + function.size(), into, size);
    std::free(demangled);
}
