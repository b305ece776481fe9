/*
 * Checks getFileVersion, which gives eight version numbers held in fields a to h and compared here
 * as arrays. A probe library carries 1 to 8 and keeps them after strip --strip-all. Null reads the
 * running test program, which carries 9 down to 2. Each case that cannot yield a version must give
 * -1 eight times.
 */
#include "crashreport/moduleinfo/fileVersion.h"

#include "tests/fixtures/scratchFolder.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

// Gathers the fields in order a to h, so a whole version compares in one check.
std::array<int, 8> numbers(const fileVersion& v) {
    return {v.a, v.b, v.c, v.d, v.e, v.f, v.g, v.h};
}

const std::array<int, 8> unknown = {-1, -1, -1, -1, -1, -1, -1, -1};

} // namespace

TEST(getFileVersion, readsTheFileVersionThenTheProductVersionAlsoAfterStrip) {
    const std::array<int, 8> expected = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(numbers(getFileVersion(QV_CODE_MODULE_PROBE)), expected);

    scratchFolder folder;
    std::filesystem::copy_file(QV_CODE_MODULE_PROBE, folder / "stripped.so");
    // Stripping removes the symbol tables; the version must still be found without them.
    ASSERT_EQ(std::system(("strip --strip-all " + folder / "stripped.so").c_str()), 0);
    EXPECT_EQ(numbers(getFileVersion((folder / "stripped.so").c_str())), expected);
}

TEST(getFileVersion, nullMeansTheRunningProgram) {
    EXPECT_EQ(numbers(getFileVersion(nullptr)), (std::array<int, 8>{9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST(getFileVersion, aFileWithoutAVersionGivesMinusOneEightTimes) {
    scratchFolder folder;
    folder.write("text", "not a program\n");
    {
        // The first part of a file that does have a version: its headers point past the end.
        std::ifstream whole(QV_CODE_MODULE_PROBE, std::ios::binary);
        // Reads the whole file, then keeps its first 200 bytes.
        std::string head(std::istreambuf_iterator<char>(whole), {});
        folder.write("truncated", head.substr(0, 200));
    }
    folder.write("empty", "");
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a library of ours without a version note", QV_LACKING_DEBUG_HELP},
        {"a text file", folder / "text"},
        {"a cut-off ELF file", folder / "truncated"},
        {"an empty file", folder / "empty"},
        {"a missing file", folder / "missing"},
        {"a folder", folder.path()},
        {"the empty name", ""},
    };
    // SCOPED_TRACE names the case in any failure message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(numbers(getFileVersion(c.path.c_str())), unknown);
    }
}
