#pragma once

#include <cstddef>
#include <cstdint>
#include <link.h>
#include <string>
#include <vector>

// Whether the loader can map the shared library file open at fd into this program without
// reaching past the file's end, which would end the process with SIGBUS inside dlopen (a copy
// interrupted or cut short by a full disk): an ELF file of this program's class, byte order and
// machine, whose program headers and loadable segments all lie within the file. Reads through
// the descriptor only. Empty when it can; else why not, as a phrase that starts with "it".
std::string libraryFileFault(int fd);

// Reads all size bytes from offset on; false when the file ends before or reading fails.
bool readExactly(int fd, void* into, std::size_t size, std::uint64_t offset);

// The ELF header and the program headers of a file that libraryFileFault accepts; false when
// they cannot be read.
bool readElfHeaders(int fd, ElfW(Ehdr) & header, std::vector<ElfW(Phdr)>& segments);
