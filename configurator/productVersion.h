#pragma once

#include <string>

// The whole content of a version file, byte for byte (a trailing line break stays); "" when it
// cannot be read.
std::string readVersionFile(const std::string& path);

// The program's version: its version file, the program file's own path with ".pver" appended.
std::string readProductVersion();
