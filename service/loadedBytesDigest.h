#pragma once

#include <string>

// The SHA-256 hash of what the loader reads of a shared library file: its ELF header, its program
// headers and the bytes of every loadable segment, read through the descriptor of a file that
// libraryFileFault accepts. The header's fields that place the section headers count as zero: the
// loader reads no section, and strip, which keeps every loadable byte, moves and drops sections.
// Empty when the file cannot be read.
std::string loadedBytesDigest(int fd);
