#pragma once

#include <cstddef>

// Writes the undecorated name of a symbol into `into` (size bytes, always terminated): the
// demangled qualified name of the function itself without its parameter list, qualifiers and
// return type, as "ns::type::function". A lambda or a member of a local class keeps the enclosing
// function's signature ("f(int)::local::g", "f(int)::{lambda()#1}::operator()"), and a part of a
// function that the compiler split off keeps its mark ("f [clone .cold]"). A name that is not
// mangled is written as it is.
void undecoratedName(const char* name, char* into, std::size_t size);
