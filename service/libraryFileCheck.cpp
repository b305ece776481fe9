#include "service/libraryFileCheck.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The ELF header of the module that holds this code, as the linker places it in the first loaded
// segment: the class, byte order and machine a library must share with this program.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace {

struct machineName {
    unsigned machine;
    const char* name;
};

const machineName machineNames[] = {
    {EM_386, "i386"},        {EM_X86_64, "x86-64"}, {EM_ARM, "ARM"},
    {EM_AARCH64, "AArch64"}, {EM_PPC, "PowerPC"},   {EM_PPC64, "64-bit PowerPC"},
    {EM_S390, "S/390"},      {EM_RISCV, "RISC-V"},  {EM_MIPS, "MIPS"},
};

std::string nameOfMachine(unsigned machine) {
    for (const machineName& known : machineNames) {
        if (known.machine == machine) {
            return known.name;
        }
    }
    return "ELF machine " + std::to_string(machine);
}

std::string nameOfClass(unsigned char elfClass) {
    return elfClass == ELFCLASS32   ? "32-bit"
           : elfClass == ELFCLASS64 ? "64-bit"
                                    : "of unknown class " + std::to_string(elfClass);
}

std::string nameOfByteOrder(unsigned char data) {
    return data == ELFDATA2LSB   ? "little-endian"
           : data == ELFDATA2MSB ? "big-endian"
                                 : "of unknown byte order " + std::to_string(data);
}

// Reads up to size bytes from offset on: the number read, fewer at the file's end; -1 with errno
// when reading fails.
ssize_t readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    char* target = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            pread(fd, target + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

std::string cannotRead() {
    return std::string("it cannot be read: ") + std::strerror(errno);
}

std::string cutShort(std::uint64_t size, const std::string& part, std::uint64_t end) {
    return "it is cut short: it has " + std::to_string(size) + " bytes, and " + part + " at byte " +
           std::to_string(end);
}

} // namespace

bool readExactly(int fd, void* into, std::size_t size, std::uint64_t offset) {
    return readAt(fd, into, size, offset) == static_cast<ssize_t>(size);
}

bool readElfHeaders(int fd, ElfW(Ehdr) & header, std::vector<ElfW(Phdr)>& segments) {
    if (!readExactly(fd, &header, sizeof header, 0)) {
        return false;
    }
    segments.resize(header.e_phnum);
    return readExactly(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff);
}

std::string libraryFileFault(int fd) {
    const ElfW(Ehdr)& own = __ehdr_start;
    struct stat file;
    if (fstat(fd, &file) != 0) {
        return cannotRead();
    }
    if (!S_ISREG(file.st_mode)) {
        return "it is not a regular file";
    }
    const std::uint64_t size = static_cast<std::uint64_t>(file.st_size);

    ElfW(Ehdr) header;
    std::memset(&header, 0, sizeof header);
    const ssize_t got = readAt(fd, &header, sizeof header, 0);
    if (got < 0) {
        return cannotRead();
    }
    // What there is of the header must be an ELF header: an empty file is one cut short.
    const std::size_t present = static_cast<std::size_t>(got);
    if (std::memcmp(header.e_ident, ELFMAG, present < SELFMAG ? present : SELFMAG) != 0) {
        return "it is not an ELF file";
    }
    if (present > EI_CLASS && header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS]) {
        return "it is a " + nameOfClass(header.e_ident[EI_CLASS]) +
               " ELF file, and this program is " + nameOfClass(own.e_ident[EI_CLASS]);
    }
    if (present > EI_DATA && header.e_ident[EI_DATA] != own.e_ident[EI_DATA]) {
        return "it is a " + nameOfByteOrder(header.e_ident[EI_DATA]) +
               " ELF file, and this program is " + nameOfByteOrder(own.e_ident[EI_DATA]);
    }
    if (present < sizeof header) {
        return cutShort(size, "its ELF header ends", sizeof header);
    }
    if (header.e_machine != own.e_machine) {
        return "it is built for " + nameOfMachine(header.e_machine) + ", and this program for " +
               nameOfMachine(own.e_machine);
    }
    if (header.e_phentsize != sizeof(ElfW(Phdr))) {
        return "its ELF header is damaged: it gives program headers of " +
               std::to_string(header.e_phentsize) + " bytes, where this program's have " +
               std::to_string(sizeof(ElfW(Phdr)));
    }

    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    const std::size_t table = segments.size() * sizeof(ElfW(Phdr));
    const ssize_t read = readAt(fd, segments.data(), table, header.e_phoff);
    if (read < 0) {
        return cannotRead();
    }
    if (static_cast<std::size_t>(read) < table) {
        return cutShort(size, "its program headers end", header.e_phoff + table);
    }
    // The loader maps each loadable segment's bytes from the file; a page of them beyond the end
    // faults on the first touch, while the loader relocates or later.
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)) {
            return cutShort(size, "a loaded segment ends", segment.p_offset + segment.p_filesz);
        }
    }
    return std::string();
}
