// The programs as a machine with only what they need builds them: configured with
// BUILD_TESTING=OFF, where every search for GoogleTest and GoogleMock fails, they configure, build
// and install with cmake --install, and the installed service runs. Its build tree lies in the
// build folder, so that a later run builds only what changed; every run configures it afresh.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/install/installedFiles.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A build of every program may take minutes on a busy machine without a compiler cache.
const std::chrono::seconds buildTime(1500);

class buildWithoutTests : public testing::Test {
protected:
    // Runs the command to its end; its exit code, with what it said in `said`.
    int run(const std::vector<std::string>& command, std::string& said) {
        childProcess process(command, output.path());
        const int exitCode = process.exitCode(buildTime);
        said = process.output() + process.errors();
        return exitCode;
    }

    const std::string tree = QV_BUILD_DIR "/without-tests";
    scratchFolder output;
};

} // namespace

TEST_F(buildWithoutTests, theProgramsConfigureBuildAndInstallWithoutGoogleTest) {
    std::string said;
    ASSERT_EQ(run({QV_CMAKE, "-S", QV_SOURCE_DIR, "-B", tree, "-G", QV_CMAKE_GENERATOR,
                   "-DBUILD_TESTING=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                   "-DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON"},
                  said),
              0)
        << said;
    ASSERT_EQ(run({QV_CMAKE, "--build", tree}, said), 0) << said;

    scratchFolder prefix;
    ASSERT_EQ(run({QV_CMAKE, "--install", tree, "--prefix", prefix.path()}, said), 0) << said;
    for (const installedFile& file : installedFiles) {
        SCOPED_TRACE(file.name);
        const fs::path path = prefix.path() + "/bin/" + file.name;
        EXPECT_TRUE(fs::is_regular_file(path)) << said;
        if (file.program) {
            EXPECT_NE(fs::status(path).permissions() & fs::perms::others_exec, fs::perms::none);
        }
    }

    // The installed service runs from there: without a configuration it fails its start, as it
    // should, and says so in its event log.
    scratchRoot root;
    childProcess service({prefix.path() + "/bin/qv_service"}, output.path());
    EXPECT_EQ(service.exitCode(), 1) << service.errors();
    EXPECT_TRUE(root.hasEvent("Error Quorvel 0xC0000003 Could not initialize the service."))
        << scratchRoot::readAll(root.eventLogFile());
}
