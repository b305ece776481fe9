/*
 * Reads ELF files of this machine's own class and byte order through one descriptor with pread,
 * allocating nothing. The constructor opens the file and sets ok only when the header's magic,
 * class and byte order match, and ok gates every lookup. versionNote searches note sections when
 * the file counts section headers, and note segments otherwise. preferredBase takes the lowest
 * page-rounded address of the loadable segments.
 */
#include "crashreport/moduleinfo/elfFile.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Compared with the header's class byte, so a 32-bit file opened by a 64-bit process, or the
// reverse, is not ok.
constexpr unsigned char nativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char nativeData = ELFDATA2LSB;
#else
constexpr unsigned char nativeData = ELFDATA2MSB;
#endif

const char versionOwner[8] = "Quorvel";
constexpr std::uint32_t versionType = 1;

// Rounds up to a power of two: alignUp(7, 4) is (7 + 3) & ~3 = 8, and alignUp(8, 4) stays 8.
std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

} // namespace

elfFile::elfFile(const char* path) : fd(-1), ok(false), header() {
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    fd = open(path, O_RDONLY | O_CLOEXEC);
    // The descriptor can be open while ok is false; the destructor closes it either way.
    ok = fd >= 0 && read(&header, sizeof header, 0) &&
         std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == nativeClass && header.e_ident[EI_DATA] == nativeData;
}

elfFile::~elfFile() {
    if (fd >= 0) {
        close(fd);
    }
}

// pread may return fewer bytes than asked, so the loop goes on from where it stopped. A return of
// 0 at the end of the file, or -1 on error, fails the whole read.
bool elfFile::read(void* target, std::size_t size, std::uint64_t offset) const {
    char* into = static_cast<char*>(target);
    while (size > 0) {
        ssize_t got = pread(fd, into, size, static_cast<off_t>(offset));
        if (got <= 0) {
            return false;
        }
        into += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool elfFile::versionNote(std::uint16_t numbers[8]) const {
    if (!ok) {
        return false;
    }
    // Section headers survive strip; a file without them still has its note segments.
    std::uint64_t sections = header.e_shnum;
    if (header.e_shoff != 0 && header.e_shentsize == sizeof(ElfW(Shdr))) {
        ElfW(Shdr) section;
        if (sections == 0 && read(&section, sizeof section, header.e_shoff)) {
            sections = section.sh_size; // more sections than the header's field holds
        }
        for (std::uint64_t i = 0; i < sections; ++i) {
            if (read(&section, sizeof section, header.e_shoff + i * sizeof section) &&
                section.sh_type == SHT_NOTE &&
                noteIn(section.sh_offset, section.sh_size, section.sh_addralign, numbers)) {
                return true;
            }
        }
        // Section headers were counted, but none held the note. Segments are searched only in
        // files without section headers.
        if (sections != 0) {
            return false;
        }
    }
    ElfW(Phdr) segment;
    for (unsigned i = 0; programHeader(i, segment); ++i) {
        if (segment.p_type == PT_NOTE &&
            noteIn(segment.p_offset, segment.p_filesz, segment.p_align, numbers)) {
            return true;
        }
    }
    return false;
}

bool elfFile::noteIn(std::uint64_t offset, std::uint64_t size, std::uint64_t alignment,
                     std::uint16_t numbers[8]) const {
    // Notes are padded to four bytes, or to eight in sections aligned so.
    alignment = alignment == 8 ? 8 : 4;
    std::uint64_t position = 0;
    // Each record is a 12-byte header, then the name and the description, each padded to
    // alignment. For the version note with alignment 4, the name takes 8 bytes and the description
    // 16, so the next record starts 12 + 8 + 16 = 36 bytes on.
    while (position + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) note;
        if (!read(&note, sizeof note, offset + position)) {
            return false;
        }
        std::uint64_t name = offset + position + sizeof note;
        std::uint64_t nameBytes = alignUp(note.n_namesz, alignment);
        std::uint64_t descriptionBytes = alignUp(note.n_descsz, alignment);
        if (nameBytes > size || descriptionBytes > size) {
            return false;
        }
        // n_namesz counts the name's terminating null, and sizeof versionOwner includes it too.
        if (note.n_namesz == sizeof versionOwner && note.n_type == versionType &&
            note.n_descsz == 8 * sizeof(std::uint16_t)) {
            char owner[sizeof versionOwner];
            if (read(owner, sizeof owner, name) &&
                std::memcmp(owner, versionOwner, sizeof owner) == 0) {
                return read(numbers, note.n_descsz, name + nameBytes);
            }
        }
        position += sizeof note + nameBytes + descriptionBytes;
    }
    return false;
}

bool elfFile::programHeader(unsigned index, ElfW(Phdr) & segment) const {
    // If the program header size differs from this machine's structure, the file yields no
    // segments at all.
    return ok && header.e_phentsize == sizeof segment && index < header.e_phnum &&
           read(&segment, sizeof segment, header.e_phoff + std::uint64_t(index) * sizeof segment);
}

bool elfFile::preferredBase(std::uint64_t& address) const {
    bool found = false;
    ElfW(Phdr) segment;
    for (unsigned i = 0; programHeader(i, segment); ++i) {
        if (segment.p_type == PT_LOAD) {
            // Rounds down to a page: a p_vaddr of 0x1234 with 4096-byte pages gives 0x1000.
            std::uint64_t start = segment.p_vaddr & ~std::uint64_t(getpagesize() - 1);
            if (!found || start < address) {
                address = start;
            }
            found = true;
        }
    }
    return found;
}
