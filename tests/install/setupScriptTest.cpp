// scripts/setup.sh on a machine that lacks packages, run by a user who is not root where sudo is
// not installed (a Debian installed with a root password): it says what to do and which packages
// are missing, and fails, never getting as far as apt-get.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/unprivilegedUser.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class setupScript : public testing::Test {
protected:
    setupScript() {
        // Everyone may enter: the script runs as another user.
        fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_exec |
                                            fs::perms::group_read | fs::perms::others_exec |
                                            fs::perms::others_read);
        fs::copy_file(QV_SETUP_SCRIPT, script);
        // An empty package database: every package the script needs is missing.
        scratch.makeDirectories("dpkg");
        scratch.write("dpkg/status", "");
        // The commands the script runs before it installs anything, and no sudo among them.
        scratch.makeDirectories("bin");
        for (const char* tool : {"bash", "dpkg-query", "grep", "id"}) {
            fs::create_symlink(fs::path("/usr/bin") / tool, scratch / (std::string("bin/") + tool));
        }
    }

    // The script run with nothing but these commands on PATH, as a user who is not root.
    std::unique_ptr<childProcess> runUnprivileged(const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> command = {"/usr/bin/env", "-i", "PATH=" + (scratch / "bin"),
                                            "DPKG_ADMINDIR=" + (scratch / "dpkg"), script};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<childProcess>(unprivilegedUser::command(command), output.path());
    }

    scratchFolder scratch;
    scratchFolder output;
    const std::string script = scratch / "setup.sh";
};

} // namespace

TEST_F(setupScript, withoutSudoItSaysToRunItAsRootOrInstallSudoAndFails) {
    ASSERT_FALSE(fs::exists(scratch / "bin/sudo"));
    auto setup = runUnprivileged();
    const int exitCode = setup->exitCode();
    const std::string said = setup->errors();

    EXPECT_EQ(exitCode, 1) << said;
    EXPECT_NE(said.find("these packages are missing: build-essential cmake"), std::string::npos)
        << said;
    EXPECT_NE(said.find("sudo is not installed. Run scripts/setup.sh as root"), std::string::npos)
        << said;
    EXPECT_NE(said.find("or install sudo as root"), std::string::npos) << said;
    // Neither sudo nor apt-get was tried.
    EXPECT_EQ(said.find("command not found"), std::string::npos) << said;
    EXPECT_EQ(setup->output().find("Installing:"), std::string::npos) << setup->output();
}

// The packages for building the programs and those only the tests need are two lists: by default
// the script installs both, as CI runs the tests; with --without-tests only the first, for a
// build configured with BUILD_TESTING=OFF.
TEST_F(setupScript, installsTheTestPackagesUnlessToldToBuildWithoutTests) {
    struct listCase {
        std::vector<std::string> arguments;
        bool testPackages;
    };
    const listCase cases[] = {{{}, true}, {{"--without-tests"}, false}};
    for (const listCase& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.front());
        auto setup = runUnprivileged(c.arguments);
        EXPECT_EQ(setup->exitCode(), 1);
        const std::string said = setup->errors();
        const std::string missing = said.substr(0, said.find('\n'));
        for (const char* package : {"build-essential", "libwxgtk3.2-dev", "libmimetic-dev",
                                    "libcurl4-openssl-dev", "libunwind-dev", "libdw-dev"}) {
            EXPECT_NE(missing.find(std::string(" ") + package), std::string::npos)
                << package << " in " << missing;
        }
        for (const char* package :
             {"libgtest-dev", "libgmock-dev", "python3-aiosmtpd", "xvfb", "gdb", "clang-format"}) {
            EXPECT_EQ(missing.find(std::string(" ") + package) != std::string::npos, c.testPackages)
                << package << " in " << missing;
        }
    }
}

TEST_F(setupScript, refusesArgumentsItDoesNotKnowBeforeItLooksAtAnyPackage) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"},
          std::vector<std::string>{"--without-tests", "extra"}}) {
        SCOPED_TRACE(arguments.front());
        auto setup = runUnprivileged(arguments);
        EXPECT_EQ(setup->exitCode(), 2);
        EXPECT_EQ(setup->errors(), "usage: scripts/setup.sh [--without-tests]\n");
    }
}
