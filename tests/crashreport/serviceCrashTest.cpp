// qv_service itself, the launcher and the service program it starts, with a recording crashpost
// next to them: a SIGSEGV sent while its units run ends in a report that names the service program
// and its threads, and the process ends with that signal; so does a crash of one of its threads
// inside the allocator, with the allocator's lock held.

#include "crashProbeFolder.h"
#include "tests/fixtures/serviceProcessFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;

namespace {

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
        // No core file: the crash is the point.
        auto service = std::make_unique<childProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "ulimit -c 0 && exec \"$0\"", launcher},
            root.path());
        EXPECT_TRUE(waitUntilRunning()) << service->errors();
        // Each unit traces "idle" after every quiet round of its loop: both are in it by now.
        EXPECT_TRUE(waitFor([&] { return idleRounds() >= 4; })) << service->errors();
        return service;
    }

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
    EXPECT_EQ(running("qvUnit::Entry"), 2) << "one thread per unit\n" << installed.report();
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
    std::ofstream(commands) << "set pagination off\n"
                               "set confirm off\n"
                               "handle all nostop noprint pass\n"
                               "break _int_malloc\n"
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
