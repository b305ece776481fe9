#pragma once

#include "crashReportText.h"
#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The crash tests belong outside the sanitizer build, whose run-time owns the fatal signals.
#ifdef QV_SANITIZE_BUILD
#define SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS()                                                    \
    GTEST_SKIP() << "the sanitizers own the fatal signals in this build"
#else
#define SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS()
#endif

// What lies next to the program in its folder.
enum class debugHelp { library, lacking, none };
enum class reportProgram { recording, silent, none };

// A program copied into a folder of its own with a debug-help library (ours, one that lacks a
// name, or none) and a crashpost (one that records what it receives, one that never reads, or
// none) beside it.
class crashFolder {
public:
    crashFolder(const std::string& programFile, debugHelp library, reportProgram crashpost,
                bool stripped = false);
    ~crashFolder();

    // The program's path in the folder.
    const std::string& program() const { return programPath; }
    const scratchFolder& folder() const { return files; }

    // Runs the program with these arguments and waits until it has ended (or the test's
    // deadline).
    std::unique_ptr<childProcess> run(const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& variables = {});

    // What the recording crashpost received, once it has read to the end; empty when it never
    // ran or did not finish in time.
    std::string report() const;
    // How the recording crashpost was called: its path and its arguments.
    std::vector<std::string> reportArguments() const;
    // Whether the silent crashpost was started.
    bool reportProgramStarted() const;

    // The ids of the program's threads by role ("main", "waiter", ...), as the probe prints them.
    static std::multimap<std::string, long> threadIds(const std::string& output);

private:
    scratchFolder files;
    std::string programPath;
};

// The crash probe in such a folder.
class crashProbeTest : public testing::Test {
protected:
    // Runs the probe in mode and returns the report it sent.
    crashReportText crash(const std::string& mode, debugHelp library = debugHelp::library,
                          bool stripped = false);

    // The line of the probe's source that carries "crash line: mode".
    static int crashLine(const std::string& mode);

    std::unique_ptr<crashFolder> probe;
    std::unique_ptr<childProcess> process;
};
