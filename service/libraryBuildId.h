#pragma once

#include <string>

// The build id that the linker wrote into a shared library file (its GNU build-id note), in
// lowercase hex as readelf shows it, read through the descriptor of a file that libraryFileFault
// accepts; empty when it has none.
std::string libraryBuildId(int fd);
