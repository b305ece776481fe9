// qv_service itself, the launcher and the service program it starts, with a recording crashpost
// next to them: a SIGSEGV sent while its units run ends in a report that names the service program
// and its threads, and the process ends with that signal; so does a crash of one of its threads
// inside the allocator, with the allocator's lock held. gdb makes one of its threads throw or run
// out of stack: each such failure ends the service with a report.

#include "crashProbeFolder.h"
#include "tests/fixtures/gdbCommands.h"
#include "tests/fixtures/serviceProcessFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct serviceThreadKind;

std::vector<long> threadsOf(pid_t process) {
    std::vector<long> threads;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/task")) {
        threads.push_back(std::stol(entry.path().filename().string()));
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

class serviceCrash : public serviceProcessFixture {
public:
    serviceCrash()
        : serviceProcessFixture(QV_SERVICE),
          installed(QV_SERVICE, debugHelp::library, reportProgram::recording) {
        fs::copy_file(QV_SERVICE_LAUNCHER, launcher);
        fs::copy_file(QV_SCHEMA, installed.folder() / "qv-service-config-schema.xml");
        fs::create_directories(root.path() + "/etc/Quorvel");
        std::string units;
        for (const char* name : {"one", "two"}) {
            fs::create_directories(root.path() + "/recordings/" + name);
            units += "<monitor dir='" + root.path() + "/recordings/" + name +
                     "' enable_monitoring='true' check_silence='true' error_log='true'/>";
        }
        std::ofstream(root.path() + "/etc/Quorvel/qv.xml")
            << "<qv-config>" + units + "</qv-config>";
    }

    // Starts the service and waits until its units are in their loops.
    std::unique_ptr<childProcess> startUnits() {
        std::unique_ptr<childProcess> service = startInstalled();
        EXPECT_TRUE(waitUntilRunning()) << service->errors();
        // Each unit traces "idle" after every quiet round of its loop: both are in it by now.
        EXPECT_TRUE(waitFor([&] { return idleRounds() >= 4; })) << service->errors();
        return service;
    }

    // Two units as the constructor configures them, and one whose directory is not there yet,
    // watched by a polling helper; a password key file that others may read, which each reload
    // warns about from the service thread.
    void configureAllThreadKinds() {
        std::ofstream(root.path() + "/etc/Quorvel/qv.xml")
            << "<qv-config><monitor dir='" + root.path() +
                   "/recordings/one' enable_monitoring='true' check_silence='true' "
                   "error_log='true'/><monitor dir='" +
                   root.path() +
                   "/recordings/missing' enable_monitoring='true' check_silence='true' "
                   "error_log='true'/></qv-config>";
        const std::string key = root.path() + "/etc/Quorvel/password.key";
        std::ofstream(key) << "00112233445566778899aabbccddeeff\n";
        chmod(key.c_str(), 0644);
    }

    // qv_service from its folder, without core files (the crash is the point) and with a known
    // stack limit.
    std::unique_ptr<childProcess> startInstalled() {
        return std::make_unique<childProcess>(
            std::vector<std::string>{"/bin/sh", "-c",
                                     "ulimit -c 0 && ulimit -s 8192 && exec \"$0\"", launcher},
            root.path());
    }

    // gdb attached to the service: the first thread that reaches function fails there in the way
    // failure names (gdb/failThread.py), and the service goes on.
    std::unique_ptr<childProcess> failThread(pid_t service, const std::string& function,
                                             const std::string& failure) {
        return std::make_unique<childProcess>(
            std::vector<std::string>{"/usr/bin/gdb", "-batch", "-nx", "-p", std::to_string(service),
                                     "-x", QV_FAIL_THREAD_SCRIPT},
            root.path(),
            std::vector<std::string>{"QV_FUNCTION=" + function, "QV_FAILURE=" + failure});
    }

    // Starts the service and lets gdb make a thread of the kind fail in the way named. The report
    // once the service has ended with the signal; nothing (and a failure) when the service goes on
    // or the report has not that many exception lines.
    std::optional<crashReportText> reportOfFailedThread(const serviceThreadKind& kind,
                                                        const std::string& failure,
                                                        int endingSignal,
                                                        std::size_t exceptionLines);

    int idleRounds() {
        std::string trace = root.debugOutput();
        int rounds = 0;
        for (std::string::size_type at = 0; (at = trace.find("idle\n", at)) != std::string::npos;
             ++at) {
            ++rounds;
        }
        return rounds;
    }

    crashFolder installed;
    const std::string launcher = installed.folder() / "qv_service";
};

} // namespace

TEST_F(serviceCrash, aSegmentationFaultSentFromOutsideIsReportedWithEveryThread) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    std::unique_ptr<childProcess> started = startUnits();
    childProcess& service = *started;
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(threadsOf(service.id()).size(), 4u) << "dispatcher, service thread and two units";

    kill(service.id(), SIGSEGV);
    service.exitCode();
    EXPECT_EQ(service.endingSignal(), SIGSEGV);

    crashReportText report = crashReportText::parse(installed.report());
    const std::string program = fs::canonical(installed.program()).string();
    EXPECT_EQ(report.header, "Debug output for " + program + " : unhandled exception");
    ASSERT_EQ(report.exception.size(), 1u);
    EXPECT_THAT(report.exception[0],
                testing::MatchesRegex("Exception c0000005#00000000@[0-9a-f]{8,}"));
    EXPECT_FALSE(report.frames.empty());
    ASSERT_NE(report.module(program), nullptr);

    // Threads come and go, so the report is checked for the ones that stay: each is named, with
    // the frames that show what it does.
    std::map<long, std::vector<reportFrame>> framesOf;
    int crashing = 0;
    for (const reportThread& thread : report.threads) {
        crashing += thread.crash;
        EXPECT_EQ(thread.frames.empty(), thread.crash);
        framesOf[thread.id] = thread.crash ? report.frames : thread.frames;
    }
    EXPECT_EQ(crashing, 1);
    auto running = [&](const std::string& function) {
        int count = 0;
        for (const auto& [id, frames] : framesOf) {
            count += std::any_of(frames.begin(), frames.end(),
                                 [&](const reportFrame& f) { return f.symbol == function; });
        }
        return count;
    };
    EXPECT_EQ(framesOf.count(service.id()), 1u) << "the main thread";
    EXPECT_EQ(running("runServiceDispatcher"), 1);
    EXPECT_EQ(running("serviceSupport::impl::serviceMain"), 1);
    EXPECT_EQ(running("qvUnit::threadBody"), 2) << "one thread per unit\n" << installed.report();
    EXPECT_EQ(
        running("serviceSupport::impl::serviceMainFunctionTrampoline(int, char**)::app::OnInit"), 1)
        << "named after the method of the local class that holds the address";
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
    EXPECT_EQ(installed.reportArguments(),
              (std::vector<std::string>{installed.folder() / "crashpost",
                                        fs::path(QV_SERVICE).filename().string()}));
}

TEST_F(serviceCrash, aThreadThatCrashesInsideTheAllocatorWithItsLockHeldGetsTheWholeReport) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    std::unique_ptr<childProcess> service = startUnits();
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(threadsOf(service->id()).size(), 4u) << "dispatcher, service thread and two units";

    // gdb stops the first thread that enters the allocator's inner part, which runs with the
    // arena's lock held (a reload makes sure one does), and leaves it with a SIGSEGV to take
    // there: the lock stays held while the report is written, as after a fault on a damaged heap.
    const std::string commands = root.path() + "/crash-inside-malloc.gdb";
    std::ofstream(commands) << gdbQuietStart
                            << "break _int_malloc\n"
                               "shell kill -HUP "
                            << service->id()
                            << "\n"
                               "continue\n"
                               "delete\n"
                               "bt 3\n"
                               "queue-signal SIGSEGV\n"
                               "detach\n";
    childProcess gdb(
        {"/usr/bin/gdb", "-nx", "-batch", "-p", std::to_string(service->id()), "-x", commands},
        root.path());
    // Reading the C library's debugging symbols takes gdb a while on a busy machine.
    ASSERT_TRUE(waitFor([&] { return gdb.ended(); }, std::chrono::seconds(120))) << gdb.errors();
    EXPECT_EQ(gdb.exitCode(), 0) << gdb.errors();
    ASSERT_THAT(gdb.output(), testing::HasSubstr("_int_malloc")) << gdb.errors();

    service->exitCode();
    EXPECT_EQ(service->endingSignal(), SIGSEGV);
    EXPECT_THAT(service->errors(), testing::Not(testing::HasSubstr("could not be finished")))
        << "the report was finished, not abandoned by the watchdog";

    crashReportText report = crashReportText::parse(installed.report());
    ASSERT_EQ(report.exception.size(), 1u) << installed.report();
    EXPECT_THAT(report.exception[0],
                testing::MatchesRegex("Exception c0000005#00000000@[0-9a-f]{8,}"));
    ASSERT_FALSE(report.frames.empty()) << installed.report();
    EXPECT_EQ(report.frames[0].module, "libc.so.6") << "the crash inside the allocator";
    const std::string program = fs::canonical(installed.program()).string();
    EXPECT_NE(report.module(program), nullptr);
    int crashing = 0;
    for (const reportThread& thread : report.threads) {
        crashing += thread.crash;
        EXPECT_EQ(thread.frames.empty(), thread.crash) << "every other thread with its frames";
    }
    EXPECT_EQ(crashing, 1);
    EXPECT_GE(report.threads.size(), 2u);
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
    EXPECT_TRUE(report.endsWithLineFeed);
}

namespace {

// A thread kind of the service: a function only that kind runs, what makes it run it, and a
// function further out on that thread's stack.
struct serviceThreadKind {
    const char* name;
    const char* function;
    std::function<void(pid_t service, const scratchRoot& root)> nudge;
    const char* outer;
};

const serviceThreadKind serviceThreadKinds[] = {
    {"a unit", "dirMonitorWin32::check", [](pid_t, const scratchRoot&) {}, "qvUnit::threadBody"},
    {"a polling helper", "dirMonitorPollHelper::poll", [](pid_t, const scratchRoot&) {},
     "dirMonitorPollHelper::threadBody"},
    {"the change hub", "changeHub::handle",
     [](pid_t, const scratchRoot& root) { root.write("recordings/one/nudge.txt"); },
     "changeHub::run"},
    {"the service thread", "serviceSupport::impl::log",
     [](pid_t service, const scratchRoot&) { kill(service, SIGHUP); },
     "context::localContext::run"},
    {"the dispatcher", "serviceSupport::impl::controlHandler",
     [](pid_t service, const scratchRoot&) { kill(service, SIGUSR1); }, "runServiceDispatcher"},
};

// A unit's thread and the main thread, whose stacks the system maps differently.
std::vector<serviceThreadKind> unitAndDispatcher() {
    std::vector<serviceThreadKind> kinds;
    for (const serviceThreadKind& kind : serviceThreadKinds) {
        if (std::string(kind.name) == "a unit" || std::string(kind.name) == "the dispatcher") {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

// Waits until the service has ended, nudging it now and then meanwhile. gdb reads the program's
// symbols, and the report looks up every thread's frames: both take a while on a busy machine.
bool endsWhileNudged(childProcess& service, const serviceThreadKind& kind,
                     const scratchRoot& root) {
    int round = 0;
    return waitFor(
        [&] {
            if (++round % 40 == 0 && !service.ended()) {
                kind.nudge(service.id(), root);
            }
            return service.ended();
        },
        std::chrono::seconds(120));
}

} // namespace

std::optional<crashReportText> serviceCrash::reportOfFailedThread(const serviceThreadKind& kind,
                                                                  const std::string& failure,
                                                                  int endingSignal,
                                                                  std::size_t exceptionLines) {
    fs::remove_all(root.path() + "/run");
    std::unique_ptr<childProcess> service = startInstalled();
    if (!waitUntilRunning()) {
        ADD_FAILURE() << "not running\n" << service->errors();
        return std::nullopt;
    }
    std::unique_ptr<childProcess> gdb = failThread(service->id(), kind.function, failure);
    if (!endsWhileNudged(*service, kind, root)) {
        ADD_FAILURE() << "the service goes on without the thread\n"
                      << gdb->output() << gdb->errors();
        return std::nullopt;
    }
    EXPECT_EQ(service->endingSignal(), endingSignal);
    const std::string text = installed.report();
    fs::remove(installed.folder() / "report.txt");
    crashReportText report = crashReportText::parse(text);
    if (report.exception.size() != exceptionLines) {
        ADD_FAILURE() << text;
        return std::nullopt;
    }
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
    return report;
}

TEST_F(serviceCrash, anExceptionLeavingAnyOfItsThreadsEndsTheServiceWithAReport) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    configureAllThreadKinds();
    for (const serviceThreadKind& kind : serviceThreadKinds) {
        SCOPED_TRACE(kind.name);
        std::optional<crashReportText> report = reportOfFailedThread(kind, "throw", SIGABRT, 5);
        if (!report) {
            continue;
        }
        EXPECT_THAT(report->exception[0],
                    testing::MatchesRegex("Exception e06d7363#00000001@[0-9a-f]{8,}"));
        EXPECT_EQ(report->exception[1], "std::bad_alloc");
        EXPECT_EQ(report->exception[2], "std::exception \"std::bad_alloc\"");
        EXPECT_THAT(report->exception[4],
                    testing::MatchesRegex("\\[param 00000002=[0-9a-f]{8,}\\]"));
        // Reported where it was thrown, with the thread's stack as it was.
        EXPECT_TRUE(std::any_of(report->frames.begin(), report->frames.end(),
                                [&](const reportFrame& f) { return f.symbol == kind.outer; }));
    }
}

TEST_F(serviceCrash, anyOfItsThreadsOutOfStackIsReportedAsAStackOverflow) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    configureAllThreadKinds();
    for (const serviceThreadKind& kind : serviceThreadKinds) {
        SCOPED_TRACE(kind.name);
        std::optional<crashReportText> report = reportOfFailedThread(kind, "overflow", SIGSEGV, 3);
        if (!report) {
            continue;
        }
        EXPECT_THAT(report->exception[0],
                    testing::MatchesRegex("Exception c00000fd#00000000@[0-9a-f]{8,}"));
        EXPECT_EQ(report->exception[1], "[param 00000000=00000001]") << "a write";
        EXPECT_THAT(report->exception[2],
                    testing::MatchesRegex("\\[param 00000001=[0-9a-f]{8,}\\]"));
        EXPECT_FALSE(report->frames.empty());
        EXPECT_FALSE(report->modules.empty());
        // Every thread has its block: the dispatcher, the service thread and the change hub at
        // least, as the units may be between a reload's stop and start when its event is logged.
        EXPECT_GE(report->threads.size(), 3u);
    }
}

TEST_F(serviceCrash, aThreadThatRunsCodeInItsStackIsAnAccessViolationNotAStackOverflow) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    configureAllThreadKinds();
    for (const serviceThreadKind& kind : unitAndDispatcher()) {
        SCOPED_TRACE(kind.name);
        std::optional<crashReportText> report =
            reportOfFailedThread(kind, "execute-stack", SIGSEGV, 3);
        if (!report) {
            continue;
        }
        const std::string& line = report->exception[0];
        EXPECT_THAT(line, testing::MatchesRegex("Exception c0000005#00000000@[0-9a-f]{8,}"));
        const std::string address = line.substr(line.find('@') + 1);
        EXPECT_EQ(report->exception[1], "[param 00000000=00000008]") << "running code";
        EXPECT_EQ(report->exception[2], "[param 00000001=" + address + "]") << "where it ran";
        ASSERT_FALSE(report->frames.empty());
        EXPECT_EQ(report->frames[0].pc, std::stoull(address, nullptr, 16));
        // The walk goes on from the function that was about to run.
        EXPECT_TRUE(std::any_of(report->frames.begin(), report->frames.end(),
                                [&](const reportFrame& f) { return f.symbol == kind.outer; }));
        EXPECT_GE(report->threads.size(), 4u);
    }
}

// After a jump, unlike after a call, the word at the stack pointer is no return address: the walk
// finds the caller's further up the stack.
TEST_F(serviceCrash, aThreadThatJumpsWhereNoCodeLiesIsWalkedOnPastItsLocals) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    configureAllThreadKinds();
    for (const serviceThreadKind& kind : unitAndDispatcher()) {
        SCOPED_TRACE(kind.name);
        std::optional<crashReportText> report =
            reportOfFailedThread(kind, "jump-nowhere", SIGSEGV, 3);
        if (!report) {
            continue;
        }
        EXPECT_EQ(
            report->exception,
            (std::vector<std::string>{"Exception c0000005#00000000@00000010",
                                      "[param 00000000=00000008]", "[param 00000001=00000010]"}));
        ASSERT_FALSE(report->frames.empty());
        EXPECT_EQ(report->frames[0].pc, 0x10u);
        EXPECT_TRUE(std::any_of(report->frames.begin(), report->frames.end(),
                                [&](const reportFrame& f) { return f.symbol == kind.outer; }))
            << installed.report();
    }
}

TEST_F(serviceCrash, framesOfTheProgramCarryTheProjectsVersion) {
    SKIP_WHERE_SANITIZERS_OWN_THE_SIGNALS();
    std::unique_ptr<childProcess> service = startInstalled();
    ASSERT_TRUE(waitUntilRunning()) << service->errors();
    kill(service->id(), SIGSEGV);
    service->exitCode();

    crashReportText report = crashReportText::parse(installed.report());
    const std::string program = fs::canonical(installed.program()).string();
    const std::array<int, 8> projectVersion = {QV_PROJECT_VERSION, QV_PROJECT_VERSION};
    const reportModule* module = report.module(program);
    ASSERT_NE(module, nullptr) << installed.report();
    EXPECT_EQ(module->version, projectVersion);
    int ownFrames = 0;
    int unversioned = 0;
    for (const reportThread& thread : report.threads) {
        for (const reportFrame& frame : thread.frames) {
            if (frame.module == fs::path(QV_SERVICE).filename().string()) {
                ++ownFrames;
                unversioned += frame.version != projectVersion;
            }
        }
    }
    EXPECT_GT(ownFrames, 0) << installed.report();
    EXPECT_EQ(unversioned, 0) << installed.report();
}
