// The demo, scripts/run.sh, on a machine with only the programs' packages: in a mount namespace
// that hides every package scripts/setup.sh installs only for the tests (GoogleTest's headers and
// CMake package among them), it installs nothing, configures and builds the programs, and the
// service runs; the reload command it prints works from any folder. Then the test command's
// configure turns the tests on in the same build folder, where ninja would build only what the
// tests add. In the namespace, the checkout's build/ is a tree of the test's own in the build
// folder, so that a developer's build/ stays as it is; the tree is kept, so that a later run builds
// only what changed, but each run starts without its cache and demo folder, as a fresh checkout.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/mountNamespace.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/shellQuoted.h"
#include "tests/fixtures/waitFor.h"
#include "tests/install/buildWithoutTests/machineWithoutPackages.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A build of every program may take minutes on a busy machine without a compiler cache.
const std::chrono::seconds buildTime(1500);

class demoWithoutTests : public testing::Test {
protected:
    demoWithoutTests() {
        fs::create_directories(tree);
        fs::remove(tree + "/CMakeCache.txt");
        fs::remove_all(tree + "/demo");
        // The mount point: a checkout whose builds lie elsewhere may have none yet.
        fs::create_directories(checkout + "/build");
    }

    // The command that runs the program in a mount namespace of its own, where the checkout's
    // build/ is the test's tree, after the shell commands given.
    std::vector<std::string> inCheckout(const std::string& setup,
                                        const std::vector<std::string>& program) const {
        return mountNamespace::command("mount --bind " + shellQuoted(tree) + " " +
                                           shellQuoted(checkout + "/build") +
                                           (setup.empty() ? "" : " && " + setup),
                                       program);
    }

    // The packages that scripts/setup.sh installs only for the tests, as its list names them.
    std::vector<std::string> testPackages() {
        childProcess list({"/bin/bash", "-c",
                           "eval \"$(sed -n '/^test_packages=(/,/^)/p' \"$0\")\" && "
                           "printf '%s\\n' \"${test_packages[@]}\"",
                           checkout + "/scripts/setup.sh"},
                          output.path());
        list.exitCode();
        std::vector<std::string> packages;
        std::istringstream lines(list.output());
        for (std::string line; std::getline(lines, line);) {
            packages.push_back(line);
        }
        return packages;
    }

    bool hasEvent(const std::string& entry) const {
        return scratchRoot::readAll(tree + "/demo/var/log/eventlog/Application.log")
                   .find(" " + entry + "\n") != std::string::npos;
    }

    const std::string checkout = QV_SOURCE_DIR;
    const std::string tree = QV_BUILD_DIR "/demo-without-tests";
    scratchFolder output;
};

// What ninja's log says it built.
std::set<std::string> builtOutputs(const std::string& log) {
    std::set<std::string> outputs;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // start, end, time stamp, output, command hash
        std::istringstream fields(line);
        std::string start, end, stamp, output;
        if (!line.empty() && line[0] != '#' && std::getline(fields, start, '\t') &&
            std::getline(fields, end, '\t') && std::getline(fields, stamp, '\t') &&
            std::getline(fields, output, '\t')) {
            outputs.insert(output);
        }
    }
    return outputs;
}

// The outputs that `ninja -d explain` says it would build, each with the explanation that names
// it; explanations of another form under "?", so that a form this does not read shows.
std::multimap<std::string, std::string> explainedOutputs(const std::string& explanations) {
    static const std::regex forms[] = {
        std::regex("output (.+?)( of phony edge with no inputs)? doesn't exist"),
        std::regex("(?:restat of )?output (.+?) older than most recent input .+"),
        std::regex("recorded mtime of (.+?) older than most recent input .+"),
        std::regex("command line changed for (.+)"),
        std::regex("deps for '(.+)' are missing"),
        std::regex("stored deps info out of date for '(.+)' .+"),
        std::regex("(.+) has no in-edge and is missing"),
        std::regex("(.+) is dirty"),
    };
    const std::string prefix = "ninja explain: ";
    std::multimap<std::string, std::string> outputs;
    std::istringstream lines(explanations);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) {
            continue;
        }
        const std::string explanation = line.substr(prefix.size());
        std::string output = "?";
        for (const std::regex& form : forms) {
            std::smatch match;
            if (std::regex_match(explanation, match, form)) {
                output = match[1];
                break;
            }
        }
        outputs.emplace(output, explanation);
    }
    return outputs;
}

} // namespace

TEST_F(demoWithoutTests, runsWithoutTheTestPackagesAndTheTestsAddOnlyTheirOwnBuild) {
    if (!mountNamespace::available(output.path())) {
        GTEST_SKIP() << "this system refuses a mount namespace to the test";
    }
    const std::vector<std::string> hidden = testPackages();
    ASSERT_NE(std::find(hidden.begin(), hidden.end(), "libgtest-dev"), hidden.end())
        << "scripts/setup.sh names no test packages the test can read";
    machineWithoutPackages machine(hidden);
    ASSERT_EQ(machine.error(), "");

    childProcess demo(inCheckout(machine.mountCommands(), {checkout + "/scripts/run.sh"}),
                      output.path());
    ASSERT_TRUE(waitFor(
        [&] {
            return hasEvent("Information Quorvel 0x00000001 Started up successfully.") ||
                   demo.ended();
        },
        buildTime));
    ASSERT_FALSE(demo.ended()) << "the demo ended before the service started up:\n"
                               << demo.output() << demo.errors() << machine.aptGetCalls();
    EXPECT_EQ(machine.aptGetCalls(), "");

    // The reload command it printed, run from another folder.
    const std::string said = demo.output();
    const std::string label = "  Reload:";
    const auto reloadLine = said.find(label);
    ASSERT_NE(reloadLine, std::string::npos) << said;
    std::string reload = said.substr(reloadLine + label.size(),
                                     said.find('\n', reloadLine) - reloadLine - label.size());
    reload.erase(0, reload.find_first_not_of(' '));
    EXPECT_EQ(mountNamespace::run(demo.id(), "cd / && exec /bin/bash -c \"$RELOAD\"", output.path(),
                                  {"RELOAD=" + reload}),
              0)
        << reload;
    EXPECT_TRUE(waitFor([&] {
        return hasEvent("Information Quorvel 0x00000006 Reloading configuration.");
    })) << reload;

    kill(demo.id(), SIGTERM);
    EXPECT_EQ(demo.exitCode(), 0) << demo.errors();
    const std::set<std::string> built = builtOutputs(scratchRoot::readAll(tree + "/.ninja_log"));
    ASSERT_EQ(built.count("bin/qv_service"), 1u) << "the demo was not built in build/";

    // The test command's configure, without its build: rebuild_cache builds nothing of its own.
    childProcess configure(inCheckout("", {checkout + "/scripts/build.sh", "rebuild_cache"}),
                           output.path());
    ASSERT_EQ(configure.exitCode(buildTime), 0) << configure.output() << configure.errors();
    // ninja's dry run ends where it would make its manifest again, which a tree of globbed
    // sources always asks for; a copy of the manifest under another name has no such step.
    fs::copy_file(tree + "/build.ninja", tree + "/dry-run.ninja",
                  fs::copy_options::overwrite_existing);
    childProcess dryRun(inCheckout("", {"ninja", "-C", checkout + "/build", "-f", "dry-run.ninja",
                                        "-n", "-d", "explain"}),
                        output.path());
    ASSERT_EQ(dryRun.exitCode(), 0) << dryRun.errors();
    fs::remove(tree + "/dry-run.ninja");

    const std::multimap<std::string, std::string> toBuild = explainedOutputs(dryRun.errors());
    EXPECT_EQ(toBuild.count("?"), 0u) << dryRun.errors();
    EXPECT_NE(toBuild.count("tests/service_tests"), 0u) << dryRun.errors();
    std::string again;
    for (const auto& [path, explanation] : toBuild) {
        if (built.count(path) != 0) {
            again += explanation + "\n";
        }
    }
    EXPECT_EQ(again, "") << "the demo built these, and the tests' build would build them again";
}
