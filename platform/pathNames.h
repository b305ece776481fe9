#pragma once

#include <string>

// The path of a name in a directory: the name alone in "" (the root of relative paths), and no
// second "/" after the root "/".
std::string joinPath(const std::string& directory, const std::string& name);

// Whether a listed name is "." or "..", which every directory lists for itself and its parent.
bool isDotOrDotDot(const char* name);
