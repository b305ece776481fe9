// A crash never hangs the process: without crashpost it ends at once as without the guard, and a
// report that cannot be finished is abandoned within seconds.

#include "crashProbeFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

const std::string abandoned = "The crash report could not be finished; the process ends.\n";

} // namespace

TEST(crashWithoutReportProgram, endsExactlyAsWithoutTheGuard) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashFolder folder(QV_CRASH_PROBE, debugHelp::library, reportProgram::none);
    for (const char* mode : {"null-write", "divide", "abort", "runtime-error", "terminate"}) {
        SCOPED_TRACE(mode);
        auto guarded = folder.run({mode});
        auto unguarded = folder.run({"--unguarded", mode});
        EXPECT_NE(guarded->endingSignal(), 0);
        EXPECT_EQ(guarded->endingSignal(), unguarded->endingSignal());
        EXPECT_EQ(guarded->errors(), unguarded->errors()) << "and no word of the watchdog";
    }
}

TEST(crashWatchdog, endsTheProcessWhenCrashpostDoesNotRead) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    // Forty-eight deep stacks make a report larger than the pipe holds.
    crashFolder folder(QV_CRASH_PROBE, debugHelp::library, reportProgram::silent);
    auto process = folder.run({"many-threads"});
    EXPECT_TRUE(folder.reportProgramStarted());
    EXPECT_EQ(process->endingSignal(), SIGSEGV);
    EXPECT_EQ(process->errors(), abandoned);
}

TEST(crashWatchdog, aLargeReportIsFinishedInTime) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashFolder folder(QV_CRASH_PROBE, debugHelp::library, reportProgram::recording);
    auto process = folder.run({"many-threads"});
    EXPECT_EQ(process->endingSignal(), SIGSEGV);
    EXPECT_EQ(process->errors(), "");
    crashReportText report = crashReportText::parse(folder.report());
    EXPECT_EQ(report.threads.size(), 49u);
    for (const reportThread& thread : report.threads) {
        EXPECT_EQ(thread.frames.empty(), thread.crash);
    }
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
}
