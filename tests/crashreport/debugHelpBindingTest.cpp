// The debug-help library is taken from the program's own folder only, and refused whole when it
// lacks one of its names; without it the report keeps every block but the frame lines.

#include "crashProbeFolder.h"

#include <gtest/gtest.h>

namespace {

// Binds, puts our library in the place of what lay there, and binds again.
std::string bindTwice(debugHelp beside) {
    crashFolder folder(QV_CRASH_PROBE, beside, reportProgram::none);
    auto process = folder.run({"bind", QV_DEBUG_HELP});
    EXPECT_EQ(process->exitCode(), 0) << process->errors();
    return process->output();
}

} // namespace

TEST(debugHelpBinding, isMadeOnceAndNeverTriedAgain) {
    EXPECT_EQ(bindTwice(debugHelp::library), "init 1\ninit 1\n");
    EXPECT_EQ(bindTwice(debugHelp::lacking), "init 0\ninit 0\n")
        << "a library lacking a name that is only bound is refused";
    EXPECT_EQ(bindTwice(debugHelp::none), "init 0\ninit 0\n");
}

TEST_F(crashProbeTest, withoutAUsableLibraryTheReportHasEveryBlockButTheFrames) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    for (debugHelp library : {debugHelp::none, debugHelp::lacking}) {
        SCOPED_TRACE(library == debugHelp::none ? "no library" : "a library lacking a name");
        probe = std::make_unique<crashFolder>(QV_CRASH_PROBE, library, reportProgram::recording);
        // Where the loader would search, a usable library lies: it must not be taken.
        process = probe->run({"second-thread"}, {"LD_LIBRARY_PATH=" QV_BIN_DIR});
        EXPECT_EQ(process->endingSignal(), SIGSEGV);
        crashReportText report = crashReportText::parse(probe->report());

        EXPECT_EQ(report.header.rfind("Debug output for ", 0), 0u);
        ASSERT_EQ(report.exception.size(), 3u);
        EXPECT_EQ(report.exception[1], "[param 00000000=00000001]");
        EXPECT_TRUE(report.frames.empty());
        EXPECT_FALSE(report.modules.empty());
        for (const reportModule& module : report.modules) {
            EXPECT_EQ(module.path.find("dbghelp"), std::string::npos) << "refused and unloaded";
        }
        EXPECT_EQ(report.threads.size(), crashFolder::threadIds(process->output()).size());
        int crashing = 0;
        for (const reportThread& thread : report.threads) {
            crashing += thread.crash;
            EXPECT_TRUE(thread.frames.empty());
        }
        EXPECT_EQ(crashing, 1);
        EXPECT_EQ(report.unparsed, std::vector<std::string>());
    }
}
