#pragma once

// Files that may lie where the service looks for its mail stack, each unusable, and the reason the
// service gives for each; and the mail stack of this build in the forms it may be installed in.

#include "service/mailStack.h"
#include "tests/fixtures/commandOutput.h"
#include "tests/fixtures/scratchRoot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace mailStackFiles {

// Puts a copy of the file at the path as an installer does, whole under another name first.
inline void install(const std::string& file, const std::string& path) {
    std::filesystem::copy_file(file, path + ".new",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(path + ".new", path);
}

// The build id the linker wrote into a file.
inline std::string buildIdOf(const std::string& file) {
    const std::string notes = outputOf("LC_ALL=C readelf -n '" + file + "'");
    const std::string label = "Build ID: ";
    const std::string::size_type at = notes.find(label);
    return at == std::string::npos
               ? std::string()
               : notes.substr(at + label.size(), notes.find('\n', at) - at - label.size());
}

// The bytes of the mail stack of this build.
inline std::string goodBytes() {
    return scratchRoot::readAll(QV_MAIL_STACK);
}

// Puts the bytes at the path, whole under another name first.
inline void installBytes(const std::string& bytes, const std::string& path) {
    std::ofstream(path + ".new", std::ios::binary) << bytes;
    std::filesystem::rename(path + ".new", path);
}

// The ELF header and the program headers of the mail stack of this build.
inline ElfW(Ehdr) goodHeader() {
    ElfW(Ehdr) header;
    std::memcpy(&header, goodBytes().data(), sizeof header);
    return header;
}

inline std::vector<ElfW(Phdr)> goodSegments() {
    const std::string bytes = goodBytes();
    const ElfW(Ehdr) header = goodHeader();
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    std::memcpy(segments.data(), bytes.data() + header.e_phoff,
                segments.size() * sizeof(ElfW(Phdr)));
    return segments;
}

// Where the largest loaded segment's bytes lie in the file: a copy cut short in its middle, as
// by a full disk, makes the loader touch pages past the file's end.
inline std::uint64_t middleOfTheLargestSegment() {
    ElfW(Phdr) largest = {};
    for (const ElfW(Phdr) & segment : goodSegments()) {
        if (segment.p_type == PT_LOAD && segment.p_filesz > largest.p_filesz) {
            largest = segment;
        }
    }
    return largest.p_offset + largest.p_filesz / 2;
}

// The end of the first loaded segment that a copy of the given length cuts.
inline std::uint64_t endOfTheSegmentCutAt(std::uint64_t length) {
    for (const ElfW(Phdr) & segment : goodSegments()) {
        if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > length) {
            return segment.p_offset + segment.p_filesz;
        }
    }
    return 0;
}

// Halfway through the second program header.
inline std::uint64_t insideTheProgramHeaders() {
    return goodHeader().e_phoff + sizeof(ElfW(Phdr)) * 3 / 2;
}

inline std::uint64_t endOfTheProgramHeaders() {
    const ElfW(Ehdr) header = goodHeader();
    return header.e_phoff + std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
}

// The program header of the mail stack of this build that describes its dynamic segment, which
// the loader reads first of what it maps.
inline ElfW(Phdr) dynamicSegment() {
    for (const ElfW(Phdr) & segment : goodSegments()) {
        if (segment.p_type == PT_DYNAMIC) {
            return segment;
        }
    }
    return ElfW(Phdr){};
}

// The mail stack of this build with the bytes from `from` up to `to` read back as zeros, as blocks
// lost in a crash of the file system or never written by a copy into a file preallocated whole.
inline void installZeroed(std::uint64_t from, std::uint64_t to, const std::string& path) {
    std::string bytes = goodBytes();
    std::fill(bytes.begin() + from, bytes.begin() + to, '\0');
    installBytes(bytes, path);
}

// Why the service refuses the library file given when it lies at the path.
inline std::string anotherBuild(const std::string& file) {
    return "it belongs to another build than this program (build id " + buildIdOf(file) +
           ", expected " + std::string(mailStackBuildId) +
           "): install the files of one build together";
}

inline const char* damaged() {
    return "it is damaged: the bytes the loader would map are not those of this build's mail "
           "library";
}

// The mail stack of this build with one byte of its ELF header changed.
inline void installEdited(std::size_t offset, unsigned char value, const std::string& path) {
    std::string bytes = goodBytes();
    bytes[offset] = static_cast<char>(value);
    installBytes(bytes, path);
}

inline std::string nameOfMachine(unsigned machine) {
    return machine == EM_X86_64 ? "x86-64" : machine == EM_AARCH64 ? "AArch64" : "?";
}

// A machine this program is not built for.
inline unsigned otherMachine() {
    return goodHeader().e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
}

constexpr bool bigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

inline std::string cutShort(std::uint64_t length, const std::string& part, std::uint64_t end) {
    return "it is cut short: it has " + std::to_string(length) + " bytes, and " + part +
           " at byte " + std::to_string(end);
}

struct unusable {
    const char* name;
    // Puts the case's file at the path, or takes it away.
    void (*put)(const std::string& path);
    // Why the library at the path cannot be used.
    std::string (*reason)(const std::string& path);
};

inline std::vector<unusable> cases() {
    return {
        {"missing", [](const std::string& path) { std::filesystem::remove(path); },
         [](const std::string&) {
             return std::string("it cannot be opened: No such file or directory");
         }},
        // Opening a named pipe for reading waits for a writer, unless told not to wait.
        {"a named pipe",
         [](const std::string& path) {
             std::filesystem::remove(path);
             mkfifo(path.c_str(), 0644);
         },
         [](const std::string&) { return std::string("it is not a regular file"); }},
        {"not an ELF file",
         [](const std::string& path) {
             installBytes("Anything else that is not a library at all.\n", path);
         },
         [](const std::string&) { return std::string("it is not an ELF file"); }},
        // A copy interrupted, or cut short by a full disk, at each part the loader reads.
        {"empty", [](const std::string& path) { installBytes("", path); },
         [](const std::string&) { return cutShort(0, "its ELF header ends", sizeof(ElfW(Ehdr))); }},
        {"cut short inside the ELF header",
         [](const std::string& path) { installBytes(goodBytes().substr(0, 40), path); },
         [](const std::string&) {
             return cutShort(40, "its ELF header ends", sizeof(ElfW(Ehdr)));
         }},
        {"cut short inside the program headers",
         [](const std::string& path) {
             installBytes(goodBytes().substr(0, insideTheProgramHeaders()), path);
         },
         [](const std::string&) {
             return cutShort(insideTheProgramHeaders(), "its program headers end",
                             endOfTheProgramHeaders());
         }},
        {"cut short inside a loaded segment",
         [](const std::string& path) {
             installBytes(goodBytes().substr(0, middleOfTheLargestSegment()), path);
         },
         [](const std::string&) {
             return cutShort(middleOfTheLargestSegment(), "a loaded segment ends",
                             endOfTheSegmentCutAt(middleOfTheLargestSegment()));
         }},
        // Whole files, but not for this program.
        {"another class",
         [](const std::string& path) {
             installEdited(EI_CLASS, sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64, path);
         },
         [](const std::string&) {
             return std::string(sizeof(void*) == 8
                                    ? "it is a 32-bit ELF file, and this program is 64-bit"
                                    : "it is a 64-bit ELF file, and this program is 32-bit");
         }},
        {"another byte order",
         [](const std::string& path) {
             installEdited(EI_DATA, bigEndian ? ELFDATA2LSB : ELFDATA2MSB, path);
         },
         [](const std::string&) {
             return std::string(
                 bigEndian ? "it is a little-endian ELF file, and this program is big-endian"
                           : "it is a big-endian ELF file, and this program is little-endian");
         }},
        {"another machine",
         [](const std::string& path) {
             // The machine is a 16-bit field in the file's byte order, this program's.
             std::string bytes = goodBytes();
             const std::uint16_t machine = otherMachine();
             std::memcpy(&bytes[offsetof(ElfW(Ehdr), e_machine)], &machine, sizeof machine);
             installBytes(bytes, path);
         },
         [](const std::string&) {
             return "it is built for " + nameOfMachine(otherMachine()) + ", and this program for " +
                    nameOfMachine(goodHeader().e_machine);
         }},
        // Whole files whose bytes are not what the build made.
        {"zeroed past its first 4 KiB",
         [](const std::string& path) { installZeroed(4096, goodBytes().size(), path); },
         [](const std::string&) { return std::string(damaged()); }},
        {"its dynamic segment zeroed",
         [](const std::string& path) {
             installZeroed(dynamicSegment().p_offset,
                           dynamicSegment().p_offset + dynamicSegment().p_filesz, path);
         },
         [](const std::string&) { return std::string(damaged()); }},
        // Libraries of another build, or another library altogether.
        {"another library",
         [](const std::string& path) { install(QV_BIN_DIR "/dbghelp.so", path); },
         [](const std::string&) { return anotherBuild(QV_BIN_DIR "/dbghelp.so"); }},
        {"another build",
         [](const std::string& path) { install(QV_MAIL_STACK_OF_ANOTHER_BUILD, path); },
         [](const std::string&) { return anotherBuild(QV_MAIL_STACK_OF_ANOTHER_BUILD); }},
    };
}

// The whole text of the failure for the library at the path.
inline std::string failure(const unusable& c, const std::string& path) {
    return "The mail library " + path + " could not be loaded: " + c.reason(path);
}

// The mail stack of this build.
inline void installGood(const std::string& path) {
    install(QV_MAIL_STACK, path);
}

// The mail stack of this build stripped of its symbols and debugging information, as a
// distribution's packaging or cmake --install --strip installs it.
inline void installStripped(const std::string& path) {
    outputOf("strip -o '" + path + ".new' '" QV_MAIL_STACK "'");
    std::filesystem::rename(path + ".new", path);
}

} // namespace mailStackFiles
