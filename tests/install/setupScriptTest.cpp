// scripts/setup.sh on a machine that lacks packages, run by a user who is not root where sudo is
// not installed (a Debian installed with a root password): it says what to do and fails, and
// never gets as far as apt-get.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const uid_t nobody = 65534;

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
    std::unique_ptr<childProcess> runUnprivileged() {
        std::vector<std::string> command = {"/usr/bin/env", "-i", "PATH=" + (scratch / "bin"),
                                            "DPKG_ADMINDIR=" + (scratch / "dpkg")};
        if (geteuid() == 0) {
            const std::string user = std::to_string(nobody);
            for (const std::string& part : {std::string("/usr/bin/setpriv"), "--reuid=" + user,
                                            "--regid=" + user, std::string("--clear-groups")}) {
                command.push_back(part);
            }
        }
        command.push_back(script);
        return std::make_unique<childProcess>(command, output.path());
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
