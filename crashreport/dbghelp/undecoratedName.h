#pragma once

#include <cstddef>

// Writes the undecorated name of a symbol into `into` (size bytes, always terminated): the
// demangled qualified name without its parameter list, qualifiers and return type, as
// "ns::type::function"; a name that is not mangled is written as it is.
void undecoratedName(const char* name, char* into, std::size_t size);
