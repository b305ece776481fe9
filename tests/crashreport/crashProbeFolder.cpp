/*
 * Sets up and drives one run of a program copied into a scratch folder, with an optional
 * debug-help library and crashpost script beside it, then reads back what the crashpost received.
 * run starts the copy with the folder as its working directory and waits for it to end, so the
 * report and arguments can be read right after. crashLine finds a mode's line in the probe's
 * source, for comparison with the report's frames.
 */
#include "crashProbeFolder.h"

#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/waitFor.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Writes to report.partial and renames it at the end, so report.txt exists only once the report is
// complete; report waits for that name.
const char* recordingScript = R"script(#!/bin/sh
# Records how it was called and everything it reads, the report whole once its input ends.
cd "$(dirname "$0")"
printf '%s\n' "$0" "$@" > arguments.txt
cat > report.partial
mv report.partial report.txt
)script";

const char* silentScript = R"script(#!/bin/sh
# Never reads its input.
echo $$ > "$(dirname "$0")/crashpost.pid"
exec sleep 120
)script";

} // namespace

crashFolder::crashFolder(const std::string& programFile, debugHelp library, reportProgram crashpost,
                         bool stripped)
    : programPath(files / fs::path(programFile).filename().string()) {
    fs::copy_file(programFile, programPath);
    if (stripped) {
        EXPECT_EQ(std::system(("strip --strip-all '" + programPath + "'").c_str()), 0);
    }
    if (library != debugHelp::none) {
        // library picks the working debug-help build and lacking the one without a name; either
        // one is placed under the name dbghelp.so.
        fs::copy_file(library == debugHelp::library ? QV_DEBUG_HELP : QV_LACKING_DEBUG_HELP,
                      files / "dbghelp.so");
    }
    if (crashpost != reportProgram::none) {
        files.write("crashpost",
                    crashpost == reportProgram::recording ? recordingScript : silentScript);
        // owner_all makes the script executable; without it the script could not be run.
        fs::permissions(files / "crashpost", fs::perms::owner_all);
    }
}

crashFolder::~crashFolder() {
    std::string pid = scratchRoot::readAll(files / "crashpost.pid");
    if (!pid.empty()) {
        // Only the silent script writes crashpost.pid; otherwise its sleep would outlive the test
        // by up to 120 seconds.
        kill(std::stoi(pid), SIGKILL);
    }
}

std::unique_ptr<childProcess> crashFolder::run(const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& variables) {
    std::vector<std::string> command = {programPath};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto process = std::make_unique<childProcess>(command, files.path(), variables);
    // exitCode is called only to wait for the end; the caller queries the process afterwards.
    process->exitCode();
    return process;
}

std::string crashFolder::report() const {
    if (!waitFor([&] { return fs::exists(files / "report.txt"); })) {
        return "";
    }
    return scratchRoot::readAll(files / "report.txt");
}

std::vector<std::string> crashFolder::reportArguments() const {
    std::vector<std::string> arguments;
    std::istringstream lines(scratchRoot::readAll(files / "arguments.txt"));
    for (std::string line; std::getline(lines, line);) {
        arguments.push_back(line);
    }
    return arguments;
}

bool crashFolder::reportProgramStarted() const {
    return waitFor([&] { return !scratchRoot::readAll(files / "crashpost.pid").empty(); });
}

std::multimap<std::string, long> crashFolder::threadIds(const std::string& output) {
    std::multimap<std::string, long> ids;
    std::istringstream lines(output);
    std::string word;
    std::string role;
    long id;
    // Reads whitespace-separated triples: "thread main 1234" gives role main and id 1234. The loop
    // stops at the first triple whose third word is not a number.
    while (lines >> word >> role >> id) {
        if (word == "thread") {
            ids.emplace(role, id);
        }
    }
    return ids;
}

crashReportText crashProbeTest::crash(const std::string& mode, debugHelp library, bool stripped) {
    probe =
        std::make_unique<crashFolder>(QV_CRASH_PROBE, library, reportProgram::recording, stripped);
    process = probe->run({mode});
    return crashReportText::parse(probe->report());
}

int crashProbeTest::crashLine(const std::string& mode) {
    std::ifstream source(QV_CRASH_PROBE_SOURCE);
    int number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        if (line.find("// crash line: " + mode) != std::string::npos) {
            return number;
        }
    }
    ADD_FAILURE() << "no crash line for " << mode;
    return 0;
}
