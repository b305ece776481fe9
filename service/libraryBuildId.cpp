#include "service/libraryBuildId.h"

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace {

struct search {
    const link_map* library;
    std::string id;
};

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

int inspect(dl_phdr_info* module, std::size_t, void* data) {
    search& wanted = *static_cast<search*>(data);
    if (module->dlpi_addr != wanted.library->l_addr || module->dlpi_name == nullptr ||
        std::strcmp(module->dlpi_name, wanted.library->l_name) != 0) {
        return 0;
    }
    for (ElfW(Half) i = 0; i < module->dlpi_phnum && wanted.id.empty(); ++i) {
        const ElfW(Phdr)& segment = module->dlpi_phdr[i];
        if (segment.p_type == PT_NOTE) {
            wanted.id =
                buildIdIn(reinterpret_cast<const char*>(module->dlpi_addr + segment.p_vaddr),
                          segment.p_memsz, segment.p_align);
        }
    }
    return 1;
}

} // namespace

std::string libraryBuildId(void* handle) {
    link_map* library = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 || library == nullptr) {
        return std::string();
    }
    search wanted{library, std::string()};
    dl_iterate_phdr(&inspect, &wanted);
    return wanted.id;
}
