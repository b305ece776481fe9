/*
 * Checks that modulePath names the running test binary by its resolved path and returns the same
 * buffer on each call.
 */
#include "support/modulePath.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(modulePath, isTheRunningExecutableAndStaysTheSame) {
    const char* first = modulePath();
    EXPECT_EQ(std::string(first), std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(std::filesystem::path(first).filename(), "support_tests");
    EXPECT_EQ(modulePath(), first) << "one buffer for the life of the process";
}
