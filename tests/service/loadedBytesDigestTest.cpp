// What the digest of a library's loaded bytes keeps and what it tells apart, on copies of the mail
// stack this build made.

#include "service/loadedBytesDigest.h"

#include "mailStackFiles.h"
#include "tests/fixtures/scratchFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string digestOfFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string digest = loadedBytesDigest(fd);
    close(fd);
    return digest;
}

std::string digestOf(const std::string& bytes) {
    scratchFolder folder;
    mailStackFiles::installBytes(bytes, folder / "library.so");
    return digestOfFile(folder / "library.so");
}

} // namespace

// strip and its kin drop what the loader never reads (symbols, debugging information, comments) and
// rewrite where the section headers lie: the library is still the build's own.
TEST(loadedBytesDigest, isTheSameForEveryStrippedFormOfTheLibrary) {
    const std::string original = digestOfFile(QV_MAIL_STACK);
    ASSERT_EQ(original.size(), 32u);
    const char* const strippers[] = {
        "strip",
        // As Debian's packaging strips a shared library.
        "strip --strip-unneeded --remove-section=.comment --remove-section=.note",
        "objcopy --strip-debug",
    };
    scratchFolder folder;
    for (const char* stripper : strippers) {
        SCOPED_TRACE(stripper);
        const std::string stripped = folder / "stripped.so";
        std::filesystem::copy_file(QV_MAIL_STACK, stripped,
                                   std::filesystem::copy_options::overwrite_existing);
        // Each strips the file named in place.
        outputOf(std::string(stripper) + " '" + stripped + "' 2>&1");
        EXPECT_LT(std::filesystem::file_size(stripped), std::filesystem::file_size(QV_MAIL_STACK));
        EXPECT_EQ(digestOfFile(stripped), original);
    }
}

// A byte changed anywhere the loader reads changes the digest; one it never reads does not.
TEST(loadedBytesDigest, changesWithEveryByteTheLoaderReads) {
    const std::string good = mailStackFiles::goodBytes();
    const std::string original = digestOf(good);
    struct place {
        std::string name;
        std::uint64_t offset;
        bool read;
    };
    std::vector<place> places = {
        {"the ELF header's flags", offsetof(ElfW(Ehdr), e_flags), true},
        {"the first program header", mailStackFiles::goodHeader().e_phoff + 8, true},
        {"the place of the section headers", offsetof(ElfW(Ehdr), e_shoff), false},
        // The section headers lie after everything loaded.
        {"the last byte of the file", good.size() - 1, false},
    };
    int segment = 0;
    for (const ElfW(Phdr) & s : mailStackFiles::goodSegments()) {
        if (s.p_type == PT_LOAD) {
            const std::string name = "loaded segment " + std::to_string(++segment);
            places.push_back({name + ", its middle", s.p_offset + s.p_filesz / 2, true});
            places.push_back({name + ", its last byte", s.p_offset + s.p_filesz - 1, true});
        }
    }
    ASSERT_GE(segment, 2);
    for (const place& p : places) {
        SCOPED_TRACE(p.name);
        std::string bytes = good;
        bytes[p.offset] = static_cast<char>(bytes[p.offset] ^ 0x5A);
        EXPECT_EQ(digestOf(bytes) != original, p.read);
    }
}
