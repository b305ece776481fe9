// The crash probe crashes in each way the crash guard covers; a recording crashpost next to it
// keeps the report, whose lines are checked against their formats.

#include "crashProbe/probeExceptions.h"
#include "crashProbeFolder.h"
#include "tests/fixtures/commandOutput.h"

#include <algorithm>
#include <boost/exception/diagnostic_information.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing::MatchesRegex;

namespace {

// The source path that the report's frames must name, as the build passes it.
const std::string probeSource = QV_CRASH_PROBE_SOURCE;
// The version note the build gives the probe; the report shows it for the probe's frames and its
// module.
const std::array<int, 8> probeVersion = {3, 1, 4, 1, 5, 9, 2, 6};

// The address in the exception line.
std::uint64_t exceptionAddress(const crashReportText& report) {
    // Takes the hex after '@' in the first exception line, e.g. "Exception
    // c0000005#00000000@7f3a10" gives 0x7f3a10; at throws when the block is empty.
    const std::string& line = report.exception.at(0);
    return std::stoull(line.substr(line.find('@') + 1), nullptr, 16);
}

// Returns the first frame whose symbol matches in full, namespaces included, or null when none
// does.
const reportFrame* frameOf(const std::vector<reportFrame>& frames, const std::string& symbol) {
    auto found = std::find_if(frames.begin(), frames.end(),
                              [&](const reportFrame& f) { return f.symbol == symbol; });
    return found != frames.end() ? &*found : nullptr;
}

// What addr2line makes of an address of the module file: function, then file:line.
std::string addr2line(const std::string& module, std::uint64_t address) {
    char hexAddress[32];
    // Prints the address with a 0x prefix, the form addr2line reads as hex.
    std::snprintf(hexAddress, sizeof hexAddress, "0x%llx",
                  static_cast<unsigned long long>(address));
    // -f prints the function and -C demangles it, so the output is the qualified name with its
    // parentheses, then file:line.
    std::string command = "addr2line -f -C -e '" + module + "' " + hexAddress;
    return outputOf(command);
}

} // namespace

// Runs the null-write mode and checks every block of the report: header, exception line and
// parameters, top frame down to its source line, module list, thread list, and the crashpost's
// arguments.
TEST_F(crashProbeTest, aWriteThroughNullGivesEveryBlockInItsFormat) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashReportText report = crash("null-write");
    EXPECT_EQ(process->endingSignal(), SIGSEGV);
    // canonical, since the report names the module by its resolved path.
    const std::string program = fs::canonical(probe->program()).string();

    EXPECT_EQ(report.header, "Debug output for " + program + " : unhandled exception");
    ASSERT_EQ(report.exception.size(), 3u) << testing::PrintToString(report.exception);
    EXPECT_THAT(report.exception[0], MatchesRegex("Exception c0000005#00000000@[0-9a-f]{8,}"));
    EXPECT_EQ(report.exception[1], "[param 00000000=00000001]") << "a write";
    EXPECT_EQ(report.exception[2], "[param 00000001=00000000]") << "to address 0";

    ASSERT_FALSE(report.frames.empty());
    const reportFrame& top = report.frames[0];
    // The top frame is the faulting instruction, so its pc equals the address in the exception
    // line.
    EXPECT_EQ(top.pc, exceptionAddress(report));
    EXPECT_EQ(top.module, "qv_crash_probe");
    EXPECT_EQ(top.version, probeVersion);
    EXPECT_EQ(top.symbol, "probe::writeThroughNull");
    EXPECT_EQ(top.sourceFile, probeSource);
    EXPECT_EQ(top.line, crashLine("null-write"));
    EXPECT_EQ(top.lineDisplacement, 0u) << "the faulting instruction itself";
    // addr2line reads the file on disk, so it can only give the same function and crash line if
    // rebasedPc is an offset into that file.
    EXPECT_EQ(addr2line(program, top.rebasedPc), "probe::writeThroughNull()\n" + probeSource + ":" +
                                                     std::to_string(crashLine("null-write")) + "\n")
        << "the rebased address is the module file's own";
    const reportFrame* caller = frameOf(report.frames, "main");
    ASSERT_NE(caller, nullptr) << "the walk reaches main";
    EXPECT_EQ(caller->sourceFile, probeSource);
    // main is reached through a call, so its return address lies past the start of the function.
    EXPECT_GT(caller->symbolDisplacement, 0u);

    const reportModule* self = report.module(program);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->version, probeVersion);
    struct stat file;
    ASSERT_EQ(stat(program.c_str(), &file), 0);
    // The module's time is the file's modification time in seconds.
    EXPECT_EQ(self->time, static_cast<std::uint64_t>(file.st_mtime));
    // The top pc must fall in the module's range [start, start + size).
    EXPECT_LE(self->start, top.pc);
    EXPECT_LT(top.pc, self->start + self->size);
    auto libc =
        std::find_if(report.modules.begin(), report.modules.end(), [](const reportModule& m) {
            // libc's entry is found by file name, since its folder depends on the system.
            return fs::path(m.path).filename() == "libc.so.6";
        });
    ASSERT_NE(libc, report.modules.end());
    EXPECT_EQ(libc->version, noVersion) << "a file without version";
    // The debug-help library beside the program is loaded and listed too.
    EXPECT_NE(report.module(probe->folder() / "dbghelp.so"), nullptr);

    // The probe prints its main thread id before crashing; the report's only thread must be that
    // one.
    const long mainThread = crashFolder::threadIds(process->output()).find("main")->second;
    ASSERT_EQ(report.threads.size(), 1u);
    EXPECT_EQ(report.threads[0].id, mainThread);
    EXPECT_TRUE(report.threads[0].crash);
    EXPECT_TRUE(report.threads[0].frames.empty()) << "its frames stand above";

    EXPECT_EQ(report.unparsed, std::vector<std::string>());
    EXPECT_TRUE(report.endsWithLineFeed);
    // The crashpost is called with its own path and the module's file name as its one argument.
    EXPECT_EQ(probe->reportArguments(),
              (std::vector<std::string>{probe->folder() / "crashpost", "qv_crash_probe"}));
}

// Runs each mode in a fresh folder and checks its signal, exception code, parameters and the frame
// that holds its crash line.
TEST_F(crashProbeTest, eachFatalSignalAndRunTimeHookHasItsCodeAndParameters) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    struct crashCase {
        const char* mode;
        int signal;
        // After the exception line; "@" stands for the exception's address in hex8.
        std::vector<std::string> exception;
        // The code the report gives for this signal or hook, as eight hex digits.
        const char* code;
        // The innermost frame's function, and the probe's function with the crash line.
        const char* faultingCode;
        const char* crashingFunction;
    };
    // "@" in an expected line is replaced by the exception address below, since the stack address
    // that execute-stack faults at is not known in advance.
    const crashCase cases[] = {
        {"bad-read",
         SIGSEGV,
         {"[param 00000000=00000000]", "[param 00000001=00000010]"},
         "c0000005",
         "probe::readBadAddress",
         "probe::readBadAddress"},
        // Running code where none lies is no stack overflow, also right beside the stack pointer.
        {"execute-stack",
         SIGSEGV,
         {"[param 00000000=00000008]", "[param 00000001=@]"},
         "c0000005",
         nullptr,
         "probe::callIntoTheStack"},
        {"execute-null",
         SIGSEGV,
         {"[param 00000000=00000008]", "[param 00000001=00000000]"},
         "c0000005",
         nullptr,
         "probe::callThroughNull"},
        // After a jump, unlike after a call, the caller's return address lies above the jumping
        // function's locals.
        {"jump-nowhere",
         SIGSEGV,
         {"[param 00000000=00000008]", "[param 00000001=00000010]"},
         "c0000005",
         nullptr,
         "probe::jumpFromAFrameToNowhere"},
        {"divide", SIGFPE, {}, "c0000094", "probe::divideByZero", "probe::divideByZero"},
        {"abort", SIGABRT, {}, "40000015", nullptr, "probe::callAbort"},
        {"breakpoint", SIGTRAP, {}, "80000003", "probe::hitBreakpoint", "probe::hitBreakpoint"},
        {"bad-system-call", SIGSYS, {}, "c000001c", nullptr, "probe::makeRefusedSystemCall"},
        {"new-handler",
         SIGSEGV,
         {"[param 00000000=00000001]", "[param 00000001=00000000]"},
         "c0000005",
         "(anonymous namespace)::newHandler",
         "probe::allocateTooMuch"},
        {"pure-virtual",
         SIGSEGV,
         {"[param 00000000=00000001]", "[param 00000001=00000000]"},
         "c0000005",
         "(anonymous namespace)::purecallHandler",
         "probe::callPureVirtual"},
    };
    for (const crashCase& c : cases) {
        SCOPED_TRACE(c.mode);
        crashReportText report = crash(c.mode);
        // crash has waited for the probe to end, so its ending signal is known here.
        EXPECT_EQ(process->endingSignal(), c.signal);
        ASSERT_FALSE(report.exception.empty());
        EXPECT_THAT(report.exception[0],
                    MatchesRegex(std::string("Exception ") + c.code + "#00000000@[0-9a-f]{8,}"));
        // c is const, so the placeholder is replaced in a copy: "[param 00000001=@]" with
        // "...@7ffd0040" becomes "[param 00000001=7ffd0040]".
        std::vector<std::string> expected = c.exception;
        for (std::string& line : expected) {
            const std::string::size_type at = line.find('@');
            if (at != std::string::npos) {
                line.replace(at, 1, report.exception[0].substr(report.exception[0].find('@') + 1));
            }
        }
        EXPECT_EQ(std::vector<std::string>(report.exception.begin() + 1, report.exception.end()),
                  expected);
        ASSERT_FALSE(report.frames.empty());
        EXPECT_EQ(report.frames[0].pc, exceptionAddress(report));
        if (c.faultingCode != nullptr) {
            EXPECT_EQ(report.frames[0].symbol, c.faultingCode);
        }
        // The probe's function is searched for along the whole walk, since the top frame may lie
        // in the run-time or in no code at all.
        const reportFrame* crashing = frameOf(report.frames, c.crashingFunction);
        ASSERT_NE(crashing, nullptr);
        EXPECT_EQ(crashing->sourceFile, probeSource);
        EXPECT_EQ(crashing->line, crashLine(c.mode));
        EXPECT_NE(frameOf(report.frames, "main"), nullptr);
        // Only the main thread runs in these modes, so one thread block is expected.
        EXPECT_EQ(report.threads.size(), 1u);
        EXPECT_EQ(report.unparsed, std::vector<std::string>());
    }
}

// For an uncaught std::runtime_error, the exception block names the dynamic type, then each base
// with what(), then the object's address and a parameter numbered 2.
TEST_F(crashProbeTest, anUncaughtStdExceptionListsItsTypesAndMessage) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashReportText report = crash("runtime-error");
    EXPECT_EQ(process->endingSignal(), SIGABRT);
    ASSERT_EQ(report.exception.size(), 5u) << testing::PrintToString(report.exception);
    // Thrown exceptions carry a code of their own and 00000001 after '#', where the signals above
    // give 00000000.
    EXPECT_THAT(report.exception[0], MatchesRegex("Exception e06d7363#00000001@[0-9a-f]{8,}"));
    EXPECT_EQ(report.exception[1], "std::runtime_error");
    EXPECT_EQ(report.exception[2], "std::exception \"probe failure\"");
    EXPECT_THAT(report.exception[3], MatchesRegex("[0-9a-f]{8,}")) << "the thrown object";
    EXPECT_THAT(report.exception[4], MatchesRegex("\\[param 00000002=[0-9a-f]{8,}\\]"));
    const reportFrame* thrower = frameOf(report.frames, "probe::throwRuntimeError");
    ASSERT_NE(thrower, nullptr) << "the walk goes through the run-time to the throw";
    EXPECT_EQ(thrower->line, crashLine("runtime-error"));
    EXPECT_THAT(process->errors(),
                testing::HasSubstr("terminate called after throwing an instance of "
                                   "'std::runtime_error'\n  what():  probe failure"))
        << "the run-time's own handler still runs";
}

// diskFull derives virtually from std::exception and boost::exception; the report must still list
// both bases, the boost one with its diagnostic text between [[[ and ]]].
TEST_F(crashProbeTest, anUncaughtBoostExceptionWithVirtualBasesGivesItsDiagnosticText) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashReportText report = crash("boost-exception");
    EXPECT_EQ(process->endingSignal(), SIGABRT);
    // Builds the same exception here, so the expected diagnostic text comes from Boost itself.
    probe::diskFull same;
    same << probe::deviceName("sda");
    std::string exception;
    // Joined with line feeds, so that one regex checks the block's lines in order.
    for (const std::string& line : report.exception) {
        exception += line + "\n";
    }
    EXPECT_THAT(exception, MatchesRegex("Exception e06d7363#00000001@[0-9a-f]{8,}\n"
                                        "probe::diskFull\n"
                                        "std::exception \"disk full\"\n"
                                        "boost::exception \\[\\[\\[.*\\]\\]\\]\n"
                                        "[0-9a-f]{8,}\n"
                                        "\\[param 00000002=[0-9a-f]{8,}\\]\n"));
    EXPECT_THAT(exception,
                testing::HasSubstr(std::string("boost::exception [[[") +
                                   boost::diagnostic_information_what(same, true) + "]]]\n"));
    EXPECT_NE(frameOf(report.frames, "probe::throwBoostException"), nullptr);
}

// std::terminate with no active exception gives only the exception line, with the same code as
// abort.
TEST_F(crashProbeTest, terminateWithoutAnExceptionIsAFatalApplicationExit) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashReportText report = crash("terminate");
    EXPECT_EQ(process->endingSignal(), SIGABRT);
    ASSERT_EQ(report.exception.size(), 1u);
    EXPECT_THAT(report.exception[0], MatchesRegex("Exception 40000015#00000000@[0-9a-f]{8,}"));
    EXPECT_NE(frameOf(report.frames, "main"), nullptr);
}

// Three waiters park before a fourth thread crashes; the report must hold one block per thread,
// five with main, and mark only the crasher as crashing.
TEST_F(crashProbeTest, aCrashOnASecondThreadListsEveryThreadWithItsFrames) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashReportText report = crash("second-thread");
    EXPECT_EQ(process->endingSignal(), SIGSEGV);
    std::multimap<std::string, long> ids = crashFolder::threadIds(process->output());
    // The probe prints main, three waiters and the crasher before the crash.
    ASSERT_EQ(ids.size(), 5u) << process->output();

    ASSERT_FALSE(report.frames.empty());
    EXPECT_EQ(report.frames[0].symbol, "probe::writeThroughNull");
    std::vector<long> listed;
    for (const reportThread& t : report.threads) {
        listed.push_back(t.id);
    }
    std::vector<long> expected;
    for (const auto& id : ids) {
        expected.push_back(id.second);
    }
    // The order of the thread blocks is not checked, only the set of ids.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected) << "one block per thread";

    for (const auto& [role, id] : ids) {
        SCOPED_TRACE(role);
        const reportThread* thread = report.thread(id);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->crash, role == "crasher");
        if (role == "crasher") {
            // The crasher's frames are the walk at the top of the report, so its own block is
            // empty.
            EXPECT_TRUE(thread->frames.empty());
        } else {
            // main sits in join inside main, and the waiters inside waitForever.
            EXPECT_NE(frameOf(thread->frames, role == "main" ? "main" : "probe::waitForever"),
                      nullptr);
        }
    }
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
}

// Crashes once with the probe as built and once stripped of symbols. In the stripped run, the
// probe's own frames lose symbol and source but keep their version and their module offset.
TEST_F(crashProbeTest, withoutSymbolsFramesEndAtTheRebasedAddress) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashReportText full = crash("null-write");
    crashReportText stripped = crash("null-write", debugHelp::library, true);
    EXPECT_EQ(process->endingSignal(), SIGSEGV);
    ASSERT_FALSE(full.frames.empty());
    ASSERT_FALSE(stripped.frames.empty());
    int own = 0;
    for (const reportFrame& frame : stripped.frames) {
        if (frame.module == "qv_crash_probe") {
            ++own;
            EXPECT_FALSE(frame.hasSymbol) << frame.symbol;
            EXPECT_FALSE(frame.hasSource) << frame.sourceFile;
            EXPECT_EQ(frame.version, probeVersion) << "the version survives strip";
        }
    }
    // At least the crashing function and main lie in the probe.
    EXPECT_GE(own, 2);
    EXPECT_EQ(stripped.frames[0].rebasedPc, full.frames[0].rebasedPc)
        << "the same place in the module, wherever it was loaded";
    EXPECT_EQ(stripped.unparsed, std::vector<std::string>());
}

// Sends each fatal signal to a probe that sits in pause; the report gives the signal's code, but
// no parameters, as there is no faulting access.
TEST_F(crashProbeTest, aSignalSentFromOutsideIsReportedWithoutFaultParameters) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    const std::pair<int, const char*> cases[] = {
        {SIGSEGV, "c0000005"}, {SIGTRAP, "80000003"}, {SIGSYS, "c000001c"}};
    for (const auto& [signal, code] : cases) {
        SCOPED_TRACE(code);
        // A fresh folder for each signal, so that each report.txt is its own.
        probe = std::make_unique<crashFolder>(QV_CRASH_PROBE, debugHelp::library,
                                              reportProgram::recording);
        childProcess waiting({probe->program(), "wait"}, probe->folder().path());
        // The probe arms its guard before it prints its main thread line, so once that line
        // appears the signal reaches the guard.
        ASSERT_TRUE(waitFor([&] { return !crashFolder::threadIds(waiting.output()).empty(); }));
        kill(waiting.id(), signal);
        // Waits for the probe to end before reading the report.
        waiting.exitCode();
        EXPECT_EQ(waiting.endingSignal(), signal);
        crashReportText report = crashReportText::parse(probe->report());
        ASSERT_EQ(report.exception.size(), 1u);
        EXPECT_THAT(report.exception[0],
                    MatchesRegex(std::string("Exception ") + code + "#00000000@[0-9a-f]{8,}"));
        EXPECT_NE(frameOf(report.frames, "main"), nullptr);
        ASSERT_EQ(report.threads.size(), 1u);
        EXPECT_TRUE(report.threads[0].crash);
    }
}

// descendThenCrash recurses 400 times before the write, more than the 256 frames one walk keeps;
// the walk is cut there, and modules and threads still follow.
TEST_F(crashProbeTest, aDeepStackIsWalkedToItsLimitAndTheReportGoesOn) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashReportText report = crash("deep-stack");
    EXPECT_EQ(process->endingSignal(), SIGSEGV);
    ASSERT_EQ(report.frames.size(), 256u) << "the frames set aside for one walk";
    EXPECT_EQ(report.frames[0].symbol, "probe::writeThroughNull");
    // Frame 255 still lies inside the recursion, since the outer frames are dropped.
    EXPECT_EQ(report.frames[255].symbol, "probe::descendThenCrash");
    EXPECT_FALSE(report.modules.empty());
    EXPECT_EQ(report.threads.size(), 1u);
}

// recurseForever runs out of stack on a second thread; the report names this a stack overflow,
// with a code of its own, and still lists the modules and both threads.
TEST_F(crashProbeTest, aThreadOutOfStackIsAStackOverflowWithEveryBlock) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    crashReportText report = crash("stack-overflow");
    EXPECT_EQ(process->endingSignal(), SIGSEGV);
    ASSERT_EQ(report.exception.size(), 3u) << probe->report();
    EXPECT_THAT(report.exception[0], MatchesRegex("Exception c00000fd#00000000@[0-9a-f]{8,}"));
    EXPECT_EQ(report.exception[1], "[param 00000000=00000001]") << "a write";
    ASSERT_EQ(report.frames.size(), 256u) << "the frames set aside for one walk";
    for (const reportFrame& frame : report.frames) {
        EXPECT_EQ(frame.symbol, "probe::recurseForever");
    }
    // Frame 0 may stop at any instruction of the deepest call, while frame 1 returns into the
    // recursive call on the crash line.
    EXPECT_EQ(report.frames[1].line, crashLine("stack-overflow"));
    EXPECT_FALSE(report.modules.empty());
    // main, waiting in join, gives the other block; either order is accepted.
    ASSERT_EQ(report.threads.size(), 2u);
    EXPECT_NE(frameOf(report.threads[0].crash ? report.threads[1].frames : report.threads[0].frames,
                      "main"),
              nullptr);
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
}

// damageAllocator is set before the crash, so every allocation made while writing the report
// aborts; the guard must give up the lookup that aborted, finish the report, and end with the
// crash's SIGSEGV.
TEST_F(crashProbeTest, anAbortInsideTheReportEndsOnlyTheBlockItHappensIn) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    // From the crash on, every allocation aborts, as the allocator does on a damaged heap.
    crashReportText report = crash("aborting-allocator");
    EXPECT_EQ(process->endingSignal(), SIGSEGV) << "the crash's own signal, not the abort's";
    ASSERT_EQ(report.exception.size(), 3u) << testing::PrintToString(report.exception);
    EXPECT_THAT(report.exception[0], MatchesRegex("Exception c0000005#00000000@[0-9a-f]{8,}"));
    ASSERT_FALSE(report.frames.empty()) << "the lookups that aborted are given up, not the frames";
    EXPECT_EQ(report.frames[0].pc, exceptionAddress(report));
    EXPECT_FALSE(report.modules.empty()) << "the blocks after the one that aborted";
    ASSERT_EQ(report.threads.size(), 1u);
    EXPECT_TRUE(report.threads[0].crash);
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
}

// holdAllocatorLock keeps the probe's malloc lock, so the report has to be written without
// allocating: frames keep pc, module and version, but get no symbol.
TEST_F(crashProbeTest, aCrashWithTheAllocatorLockedGivesEveryBlockWithFramesUnnamed) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    // The crash leaves the allocator's lock held: every allocation waits for ever, and so would
    // every symbol lookup.
    crashReportText report = crash("allocator");
    EXPECT_EQ(process->endingSignal(), SIGSEGV);
    EXPECT_EQ(process->errors(), "") << "no word of the watchdog: the report was finished";
    ASSERT_EQ(report.exception.size(), 3u) << testing::PrintToString(report.exception);
    EXPECT_THAT(report.exception[0], MatchesRegex("Exception c0000005#00000000@[0-9a-f]{8,}"));
    ASSERT_FALSE(report.frames.empty());
    EXPECT_EQ(report.frames[0].pc, exceptionAddress(report));
    EXPECT_EQ(report.frames[0].module, "qv_crash_probe");
    EXPECT_EQ(report.frames[0].version, probeVersion);
    for (const reportFrame& frame : report.frames) {
        EXPECT_FALSE(frame.hasSymbol) << "the lookups cannot run: " << frame.symbol;
    }
    // The module list still names the probe by its canonical path.
    EXPECT_NE(report.module(fs::canonical(probe->program()).string()), nullptr);
    ASSERT_EQ(report.threads.size(), 1u);
    EXPECT_TRUE(report.threads[0].crash);
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
    // The report ends with a line feed, so it was written to its last line.
    EXPECT_TRUE(report.endsWithLineFeed);
}
