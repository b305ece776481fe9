// The files through which sc finds the service and learns how it ended.

#include "platform/serviceFiles.h"

#include "tests/fixtures/scratchRoot.h"

#include <filesystem>
#include <gtest/gtest.h>

// The status file as the service writes it and sc reads it, also one that a service of an
// earlier build left: a change that made it unreadable would have sc call a running service
// broken.
TEST(serviceFiles, theStatusFileKeepsItsFormat) {
    scratchRoot root;
    const std::string known = "state=3 STOP_PENDING\n"
                              "type=48\n"
                              "controlsAccepted=0\n"
                              "win32ExitCode=1066\n"
                              "serviceExitCode=3221225475\n"
                              "checkPoint=0\n"
                              "waitHint=0\n"
                              "reports=7\n";
    const std::string path = root / "Quorvel.status";
    const serviceStatusRecord record = {{0x30, 3, 0, 1066, 0xC0000003, 0, 0}, 7};
    ASSERT_TRUE(writeServiceStatusFile(path, record));
    EXPECT_EQ(scratchRoot::readAll(path), known);

    serviceStatusRecord read = {};
    ASSERT_TRUE(readServiceStatusFile(path, read));
    EXPECT_EQ(read.status.serviceType, 0x30u);
    EXPECT_EQ(read.status.currentState, serviceState::stopPending);
    EXPECT_EQ(read.status.controlsAccepted, 0u);
    EXPECT_EQ(read.status.win32ExitCode, serviceExitCode::serviceSpecific);
    EXPECT_EQ(read.status.serviceSpecificExitCode, 0xC0000003u);
    EXPECT_EQ(read.reports, 7u);
}

// A clean end removes the pid file, or empties it where its folder may not be written; only an
// end without it (a crash, a kill) leaves the number, and only then may sc call it a crash.
TEST(serviceFiles, onlyAPidFileThatStillHoldsANumberWasLeftByAnUncleanEnd) {
    struct pidFileCase {
        const char* name;
        const char* content; // null: no file; "->": a link to a file with a number
        bool left;
    };
    const pidFileCase cases[] = {
        {"no file", nullptr, false},
        {"an empty file", "", false},
        {"a number", "4242\n", true},
        {"a link, which is never followed", "->", false},
    };
    for (const pidFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        scratchRoot root;
        const std::string pidFile = servicePidFile("Quorvel");
        std::filesystem::create_directories(root / "run");
        if (c.content != nullptr && std::string(c.content) == "->") {
            root.write("elsewhere", "4242\n");
            std::filesystem::create_symlink(root / "elsewhere", pidFile);
        } else if (c.content != nullptr) {
            root.write("run/Quorvel.pid", c.content);
        }
        EXPECT_EQ(servicePidFileLeft("Quorvel"), c.left);
    }
    EXPECT_FALSE(servicePidFileLeft("Other")) << "a name that is not installed names no file";
}
