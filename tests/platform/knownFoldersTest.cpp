/*
 * Tests the folders that are built from the QV_ROOT prefix, and outputDebugString, which appends
 * lines to the file named by QV_DEBUG_OUTPUT.
 */
#include "platform/knownFolders.h"

#include "platform/debugOutput.h"
#include "tests/fixtures/scopedEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

TEST(knownFolders, everyFolderLiesUnderTheRootPrefix) {
    struct rootCase {
        const char* root;
        const char* etc;
    };
    // An unset, empty or "/" root all give "/etc", and trailing slashes are dropped, so
    // "/tmp/qv//" gives "/tmp/qv/etc".
    const rootCase cases[] = {
        {nullptr, "/etc"},
        {"", "/etc"},
        {"/", "/etc"},
        {"/tmp/qv", "/tmp/qv/etc"},
        {"/tmp/qv//", "/tmp/qv/etc"},
    };
    for (const rootCase& c : cases) {
        scopedEnvironment root("QV_ROOT", c.root);
        EXPECT_EQ(commonAppDataFolder(), c.etc) << (c.root ? c.root : "(unset)");
        EXPECT_EQ(systemSettingsFolder(), c.etc);
    }
    scopedEnvironment root("QV_ROOT", "/x");
    EXPECT_EQ(eventLogFolder(), "/x/var/log/eventlog");
    EXPECT_EQ(registryFolder(), "/x/var/lib/registry");
    EXPECT_EQ(runStateFolder(), "/x/run");
}

TEST(debugOutput, linesGoToTheNamedFileAndNowhereWhenUnset) {
    // The process id in the file name keeps test runs that happen at the same time apart.
    std::string path = testing::TempDir() + "debug-" + std::to_string(::getpid()) + ".txt";
    {
        scopedEnvironment unset("QV_DEBUG_OUTPUT", nullptr);
        // With QV_DEBUG_OUTPUT unset the text is written nowhere, so it must not appear in the
        // file read below.
        outputDebugString("discarded");
    }
    {
        scopedEnvironment target("QV_DEBUG_OUTPUT", path.c_str());
        outputDebugString("idle");
        // A newline is added only when one is missing, so "idle" and "act\n" give "idle\nact\n".
        outputDebugString("act\n");
    }
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), "idle\nact\n");
    std::remove(path.c_str());
}
