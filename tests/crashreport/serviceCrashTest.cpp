// qv_service itself, the launcher and the service program it starts, with a recording crashpost
// next to them: a SIGSEGV sent while its units run ends in a report that names the service program
// and its threads, and the process ends with that signal.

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
    // No core file: the crash is the point.
    childProcess service({"/bin/sh", "-c", "ulimit -c 0 && exec \"$0\"", launcher}, root.path());
    ASSERT_TRUE(waitUntilRunning()) << service.errors();
    // Each unit traces "idle" after every quiet round of its loop: both are in it by now.
    ASSERT_TRUE(waitFor([&] { return idleRounds() >= 4; })) << service.errors();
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
    EXPECT_EQ(report.unparsed, std::vector<std::string>());
    EXPECT_EQ(installed.reportArguments(),
              (std::vector<std::string>{installed.folder() / "crashpost",
                                        fs::path(QV_SERVICE).filename().string()}));
}
