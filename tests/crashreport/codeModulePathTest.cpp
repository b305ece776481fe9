/*
 * Checks that codeModulePath names the module whose code calls it: the test program for code
 * linked into it, the probe library for code inside that library, with each caller getting the
 * same buffer back on every call.
 */
#include "crashreport/moduleinfo/codeModulePath.h"

#include "codeModuleProbe/codeModuleProbe.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

TEST(codeModulePath, namesTheProgramForCodeLinkedIntoIt) {
    const char* first = codeModulePath();
    // canonical resolves /proc/self/exe to the program's real path, the form the answer is
    // compared in.
    EXPECT_EQ(std::string(first), std::filesystem::canonical("/proc/self/exe").string());
    const char* second = codeModulePath();
    EXPECT_EQ(second, first) << "one buffer";
    EXPECT_STREQ(second, first);
}

TEST(codeModulePath, namesTheSharedLibraryForCodeInsideIt) {
    const char* seen = codeModulePathSeenByLibrary();
    EXPECT_EQ(std::string(seen), std::filesystem::canonical(QV_CODE_MODULE_PROBE).string());
    EXPECT_EQ(codeModulePathSeenByLibrary(), seen) << "one buffer";
    EXPECT_NE(std::string(seen), std::string(codeModulePath()));
}
