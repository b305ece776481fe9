/*
 * Hashes the header copy, the program header table, then every loadable segment's file bytes in
 * table order, in 64 KiB chunks. Any failed read returns an empty string, never a partial hash.
 */
#include "service/loadedBytesDigest.h"

#include "service/libraryFileCheck.h"
#include "support/sha256.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t chunk = 65536;

} // namespace

std::string loadedBytesDigest(int fd) {
    ElfW(Ehdr) header;
    std::vector<ElfW(Phdr)> segments;
    if (!readElfHeaders(fd, header, segments)) {
        return std::string();
    }
    ElfW(Ehdr) loaded = header;
    loaded.e_shoff = 0;
    loaded.e_shentsize = 0;
    loaded.e_shnum = 0;
    loaded.e_shstrndx = 0;
    const unsigned char* loadedHeader = reinterpret_cast<const unsigned char*>(&loaded);

    sha256 hash;
    hash.add(&loaded, sizeof loaded);
    hash.add(segments.data(), segments.size() * sizeof(ElfW(Phdr)));
    std::vector<unsigned char> bytes(chunk);
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type != PT_LOAD) {
            continue;
        }
        for (std::uint64_t done = 0; done < segment.p_filesz;) {
            const std::uint64_t at = segment.p_offset + done;
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk, segment.p_filesz - done));
            if (!readExactly(fd, bytes.data(), size, at)) {
                return std::string();
            }
            // The first segment usually holds the ELF header: its bytes as the loader sees them.
            for (std::uint64_t i = at; i < sizeof loaded && i < at + size; ++i) {
                bytes[i - at] = loadedHeader[i];
            }
            hash.add(bytes.data(), size);
            done += size;
        }
    }
    return hash.finish();
}
