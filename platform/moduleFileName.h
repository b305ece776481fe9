#pragma once

#include <cstddef>

// Writes the full path of the running executable into buffer, cut to size - 1 characters and
// always terminated. On failure the buffer holds the empty text.
void moduleFileName(char* buffer, std::size_t size);
