// What the build puts into the programs' folder, as it is installed: every program and library
// file carries the version note that crash reports show beside each of its modules and frames.

#include "crashreport/moduleinfo/fileVersion.h"

#include <array>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

bool isElfFile(const fs::path& path) {
    char magic[SELFMAG] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    return std::memcmp(magic, ELFMAG, SELFMAG) == 0;
}

} // namespace

// The folder is walked, so that a program or library added to it later is checked too.
TEST(programFolder, everyProgramAndLibraryCarriesAVersion) {
    const std::array<int, 8> unknown = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::set<std::string> versioned;
    std::set<std::string> unversioned;
    for (const fs::directory_entry& entry : fs::directory_iterator(QV_BIN_DIR)) {
        const std::string name = entry.path().filename();
        // The site's own crash-report program, never built here, may lie beside them.
        if (!entry.is_regular_file() || !isElfFile(entry.path()) || name == "crashpost") {
            continue;
        }
        const fileVersion v = getFileVersion(entry.path().c_str());
        const std::array<int, 8> numbers = {v.a, v.b, v.c, v.d, v.e, v.f, v.g, v.h};
        (numbers == unknown ? unversioned : versioned).insert(name);
    }
    EXPECT_EQ(unversioned, std::set<std::string>());
    // The walk met them all: the launcher, linked statically, and the two libraries among them.
    for (const char* file : {"qv_service", "qv_service.real", "qv_mailstack.so", "dbghelp.so", "sc",
                             "qv_configuration_wizard", "qv_service_configurator"}) {
        EXPECT_EQ(versioned.count(file), 1u) << file;
    }
}
