#pragma once

#include <cstdint>
#include <link.h>

// Reads an ELF file of this machine's class and byte order with plain system calls and no
// allocation, so that a crash report can use it as well as ordinary code.
class elfFile {
public:
    explicit elfFile(const char* path);
    ~elfFile();
    elfFile(const elfFile&) = delete;
    elfFile& operator=(const elfFile&) = delete;

    // The eight numbers of the version note (owner "Quorvel", type 1): the file version, then the
    // product version. False when the file has none.
    bool versionNote(std::uint16_t numbers[8]) const;

    // The lowest address that the file's loadable segments ask for, rounded down to a page as
    // the loader maps it: where the module's mapping starts in the file's own addresses. False
    // without loadable segments.
    bool preferredBase(std::uint64_t& address) const;

private:
    bool read(void* target, std::size_t size, std::uint64_t offset) const;
    bool noteIn(std::uint64_t offset, std::uint64_t size, std::uint64_t alignment,
                std::uint16_t numbers[8]) const;
    bool programHeader(unsigned index, ElfW(Phdr) & header) const;

    int fd;
    bool ok;
    ElfW(Ehdr) header;
};
