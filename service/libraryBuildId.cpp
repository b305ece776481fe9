#include "service/libraryBuildId.h"

#include "service/libraryFileCheck.h"

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <sys/stat.h>
#include <vector>

namespace {

std::size_t padded(std::size_t size, std::size_t alignment) {
    return (size + alignment - 1) & ~(alignment - 1);
}

// The build id among the notes of one note segment; empty when it holds none.
std::string buildIdIn(const char* notes, std::size_t size, std::size_t alignment) {
    static const char owner[] = "GNU";
    static const char digits[] = "0123456789abcdef";
    // Notes are padded to four bytes, or to eight in segments aligned so.
    alignment = alignment == 8 ? 8 : 4;
    std::size_t at = 0;
    while (at + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) note;
        std::memcpy(&note, notes + at, sizeof note);
        const std::size_t name = at + sizeof note;
        const std::size_t description = name + padded(note.n_namesz, alignment);
        const std::size_t next = description + padded(note.n_descsz, alignment);
        if (next > size || next <= at) {
            return std::string();
        }
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == sizeof owner &&
            std::memcmp(notes + name, owner, sizeof owner) == 0) {
            std::string id;
            for (std::size_t i = 0; i < note.n_descsz; ++i) {
                const unsigned char byte = static_cast<unsigned char>(notes[description + i]);
                id += digits[byte >> 4];
                id += digits[byte & 15];
            }
            return id;
        }
        at = next;
    }
    return std::string();
}

} // namespace

std::string libraryBuildId(int fd) {
    ElfW(Ehdr) header;
    std::vector<ElfW(Phdr)> segments;
    if (!readElfHeaders(fd, header, segments)) {
        return std::string();
    }
    struct stat file;
    if (fstat(fd, &file) != 0) {
        return std::string();
    }
    for (const ElfW(Phdr) & segment : segments) {
        // A damaged header may give a note of any size: one larger than the file is none.
        if (segment.p_type != PT_NOTE || segment.p_filesz > std::uint64_t(file.st_size)) {
            continue;
        }
        std::vector<char> notes(segment.p_filesz);
        if (!readExactly(fd, notes.data(), notes.size(), segment.p_offset)) {
            continue;
        }
        const std::string id = buildIdIn(notes.data(), notes.size(), segment.p_align);
        if (!id.empty()) {
            return id;
        }
    }
    return std::string();
}
