#pragma once

#include <string>

// Whether the directory of a path accepts change requests: the path itself when it is a
// directory, else the directory of the file it names. False for a path that does not exist.
bool acceptsChangeRequests(const std::string& path);
