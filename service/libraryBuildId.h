#pragma once

#include <string>

// The build id that the linker wrote into a loaded library (its GNU build-id note), in lowercase
// hex as readelf shows it, read from the library's mapping in this process; empty when it has
// none. The handle is one that dlopen returned.
std::string libraryBuildId(void* handle);
