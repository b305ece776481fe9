// The host as a real process: qv_service's entry point with a fake service object, started with
// QV_ROOT in a temporary folder and controlled by signals and by sc.

#include "tests/fixtures/serviceProcessFixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// The host with the fake service object.
class serviceProcessTest : public serviceProcessFixture {
public:
    serviceProcessTest() : serviceProcessFixture(QV_FAKE_SERVICE) {}
};

} // namespace

TEST_F(serviceProcessTest, everyWayToStopEndsTheProcessCleanlyWithTheStoppedState) {
    struct stopCase {
        const char* name;
        std::function<void(serviceProcessTest&, pid_t)> stop;
    };
    const stopCase cases[] = {
        {"SIGTERM", [](serviceProcessTest&, pid_t service) { kill(service, SIGTERM); }},
        {"SIGINT (Ctrl-C)", [](serviceProcessTest&, pid_t service) { kill(service, SIGINT); }},
        {"sc control stop",
         [](serviceProcessTest& test, pid_t) {
             EXPECT_EQ(test.runSc({"control", "Quorvel", "stop"})->exitCode(), 0);
         }},
    };
    for (const stopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root.eventLogFile());
        auto service = startService();
        ASSERT_TRUE(waitUntilRunning());
        c.stop(*this, service->id());
        EXPECT_EQ(service->exitCode(), 0);
        EXPECT_TRUE(reportsState(serviceState::stopped));
        EXPECT_EQ(root.events(), (std::vector<std::string>{
                                     "Information Quorvel 0x00000001 Started up successfully.",
                                     "Information Quorvel 0x0000012C Constructing.",
                                     "Success Quorvel 0x0000012C State 0."}));
    }
}

TEST_F(serviceProcessTest, aSecondInstanceRefusesToStartWhileTheFirstRuns) {
    auto first = startService();
    ASSERT_TRUE(waitUntilRunning());
    auto second = startService();
    EXPECT_EQ(second->exitCode(), 2);
    EXPECT_NE(second->errors().find("Quorvel is already running (process " +
                                    std::to_string(first->id()) + ")"),
              std::string::npos)
        << second->errors();
    EXPECT_TRUE(reportsState(serviceState::running));
    EXPECT_EQ(countEvents("Information Quorvel 0x00000001 Started up successfully."), 1);
    kill(first->id(), SIGTERM);
    EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(serviceProcessTest, scAndSighupBothReachTheReload) {
    auto service = startService();
    ASSERT_TRUE(waitUntilRunning());
    const std::string reloaded = "Information Quorvel 0x0000012C Reloaded.";

    auto paramchange = runSc({"control", "Quorvel", "paramchange"});
    EXPECT_EQ(paramchange->exitCode(), 0) << paramchange->errors();
    EXPECT_TRUE(waitFor([&] { return countEvents(reloaded) == 1; }));

    kill(service->id(), SIGHUP);
    EXPECT_TRUE(waitFor([&] { return countEvents(reloaded) == 2; }));
    EXPECT_EQ(countEvents("Information Quorvel 0x00000006 Reloading configuration."), 2);

    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0);
}

TEST_F(serviceProcessTest, interrogateAndQueryShowTheRunningState) {
    auto service = startService();
    ASSERT_TRUE(waitUntilRunning());
    for (const char* command : {"control Quorvel interrogate", "query Quorvel"}) {
        SCOPED_TRACE(command);
        std::istringstream words(command);
        std::vector<std::string> arguments{std::istream_iterator<std::string>(words), {}};
        auto answer = runSc(arguments);
        EXPECT_EQ(answer->exitCode(), 0) << answer->errors();
        EXPECT_NE(answer->output().find("STATE             : 4 RUNNING"), std::string::npos)
            << answer->output();
        EXPECT_NE(answer->output().find("STOP SHUTDOWN PARAMCHANGE"), std::string::npos);
    }
    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0);
}

TEST_F(serviceProcessTest, aFailedStartEndsTheProcessWithAFailureAfterItsEvent) {
    auto service = startService({"QV_FAKE_SERVICE=failStart"});
    EXPECT_EQ(service->exitCode(), 1);
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{
                  "Error Quorvel 0xC0000003 Could not initialize the service.",
                  "Information Quorvel 0x0000012C Constructing.",
                  "Error Quorvel 0xC0000064 Error: Configuration file not usable."}));
    serviceStatusRecord record;
    ASSERT_TRUE(readServiceStatusFile(serviceStatusFile("Quorvel"), record));
    EXPECT_EQ(record.status.currentState, serviceState::stopped);
    EXPECT_NE(record.status.win32ExitCode, 0u);
    EXPECT_EQ(record.reports, 1u);
}

TEST_F(serviceProcessTest, scRefusesWhenTheServiceDoesNotRun) {
    struct refusalCase {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const refusalCase cases[] = {
        {{"query", "Quorvel"}, 1, "the service Quorvel is not running"},
        {{"control", "Quorvel", "stop"}, 1, "the service Quorvel is not running"},
        {{"control", "Quorvel", "paramchange"}, 1, "the service Quorvel is not running"},
        {{"control", "Quorvel", "interrogate"}, 1, "the service Quorvel is not running"},
        {{"query", "Other"}, 1, "no service named \"Other\" is installed"},
        {{"control", "../../tmp/x", "stop"}, 1, "no service named \"../../tmp/x\" is installed"},
        {{"control", "Quorvel", "pause"}, 2, "unknown control \"pause\""},
        {{"query"}, 2, "usage: sc"},
    };
    auto check = [&](const char* when) {
        for (const refusalCase& c : cases) {
            SCOPED_TRACE(std::string(when) + ": " + c.arguments.back());
            auto answer = runSc(c.arguments);
            EXPECT_EQ(answer->exitCode(), c.exitCode);
            EXPECT_NE(answer->errors().find(c.message), std::string::npos) << answer->errors();
        }
    };
    check("never started");
    // After a run the pid file stays, but nothing holds its lock.
    auto service = startService();
    ASSERT_TRUE(waitUntilRunning());
    kill(service->id(), SIGTERM);
    ASSERT_EQ(service->exitCode(), 0);
    ASSERT_TRUE(std::filesystem::exists(servicePidFile("Quorvel")));
    check("after a stop");
}
