#pragma once

#include <string>

// Whether the loader can map the shared library file open at fd into this program without
// reaching past the file's end, which would end the process with SIGBUS inside dlopen (a copy
// interrupted or cut short by a full disk): an ELF file of this program's class, byte order and
// machine, whose program headers and loadable segments all lie within the file. Reads through
// the descriptor only. Empty when it can; else why not, as a phrase that starts with "it".
std::string libraryFileFault(int fd);
