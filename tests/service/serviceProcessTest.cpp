// The host as a real process: qv_service's entry point with a fake service object, started with
// QV_ROOT in a temporary folder and controlled by signals and by sc.

#include "tests/fixtures/scopedUmask.h"
#include "tests/fixtures/serviceProcessFixture.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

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

// A stop or reload signal that comes while the program is still starting up must wait for the
// dispatcher, not end the process. The program is held inside its start-up work: without an event
// log its first line goes to the debugger output, here a FIFO, whose opening waits for a reader.
TEST_F(serviceProcessTest, aSignalDuringStartUpIsAControlNotTheEnd) {
    struct earlySignal {
        const char* name;
        int signal;
        const char* debugLine; // what the control leaves in the debugger output
    };
    const earlySignal cases[] = {
        {"SIGTERM", SIGTERM, "Could not log message 300: State 0"},
        {"SIGHUP", SIGHUP, "Could not log message: 6"},
    };
    std::filesystem::create_directories(root.path() + "/var/lib/registry");
    std::ofstream(root.path() + "/var/lib/registry/HKEY_LOCAL_MACHINE") << "not a folder";
    const std::string fifo = root.path() + "/debug-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (const earlySignal& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = startService({"QV_DEBUG_OUTPUT=" + fifo});
        const std::string wchan = "/proc/" + std::to_string(service->id()) + "/wchan";
        ASSERT_TRUE(waitFor([&] { return scratchRoot::readAll(wchan) == "wait_for_partner"; }))
            << "the program waits for a reader of its debugger output";
        kill(service->id(), c.signal);

        // Reader and writer at once: opening it never waits, and writes never find it closed.
        int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        std::string debugOutput;
        auto shows = [&](const std::string& line) {
            char buffer[4096];
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) {
                debugOutput.append(buffer, static_cast<std::size_t>(n));
            }
            return debugOutput.find(line) != std::string::npos;
        };
        const std::string stat = "/proc/" + std::to_string(service->id()) + "/stat";
        auto ended = [&] { return scratchRoot::readAll(stat).find(") Z ") != std::string::npos; };
        EXPECT_TRUE(waitFor([&] { return shows(c.debugLine) || ended(); }));
        if (c.signal != SIGTERM) {
            EXPECT_TRUE(reportsState(serviceState::running));
            kill(service->id(), SIGTERM);
        }
        EXPECT_EQ(service->exitCode(), 0) << "ended by signal " << service->endingSignal();
        EXPECT_TRUE(shows(c.debugLine)) << debugOutput;
        EXPECT_TRUE(reportsState(serviceState::stopped));
        close(reader);
    }
}

// Under a umask that would let everyone write, the service's folders and files still get the
// modes it chooses.
TEST_F(serviceProcessTest, whatTheServiceCreatesHasItsOwnModesUnderAnyUmask) {
    std::unique_ptr<childProcess> service;
    {
        scopedUmask everyoneWrites(0);
        service = startService();
    }
    ASSERT_TRUE(waitUntilRunning());
    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0);

    int files = 0;
    for (const char* top : {"/run", "/var"}) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(root.path() + top)) {
            struct stat info;
            ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
            const bool folder = S_ISDIR(info.st_mode);
            EXPECT_TRUE(folder || S_ISREG(info.st_mode)) << entry.path();
            EXPECT_EQ(info.st_mode & 07777, folder ? 0755u : 0644u) << entry.path();
            files += !folder;
        }
    }
    EXPECT_GE(files, 5) << "pid, status, event log and two registry values";
}

// A link planted under the name of a file the service writes must never make it write elsewhere.
TEST_F(serviceProcessTest, linksPlantedUnderTheServicesFileNamesAreNeverFollowed) {
    struct plantedLink {
        const char* name;
        bool refusesToStart;
    };
    const plantedLink cases[] = {
        {"run/Quorvel.pid", true},
        {"run/Quorvel.status", false},
        {"var/log/eventlog/Application.log", false},
    };
    namespace fs = std::filesystem;
    const std::string victim = root.path() + "/victim";
    for (const plantedLink& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root.path() + "/run");
        fs::remove_all(root.path() + "/var");
        std::ofstream(victim) << "victim\n";
        const fs::path link = root.path() + "/" + c.name;
        fs::create_directories(link.parent_path());
        fs::create_symlink(victim, link);

        auto service = startService();
        if (c.refusesToStart) {
            EXPECT_EQ(service->exitCode(), 2);
            EXPECT_NE(service->errors().find("Quorvel.pid"), std::string::npos)
                << service->errors();
        } else {
            ASSERT_TRUE(waitUntilRunning());
            kill(service->id(), SIGTERM);
            EXPECT_EQ(service->exitCode(), 0);
        }
        EXPECT_EQ(scratchRoot::readAll(victim), "victim\n");
    }
}
