// The host as a real process: qv_service's entry point with a fake service object, started with
// QV_ROOT in a temporary folder and controlled by signals and by sc.

#include "platform/serviceFiles.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/waitFor.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A program started with the test's environment plus some variables, its output in files.
class childProcess {
public:
    childProcess(const std::vector<std::string>& arguments, const std::string& outputFolder,
                 const std::vector<std::string>& variables = {})
        : outputFile(outputFolder + "/out-" + std::to_string(++count)),
          errorFile(outputFile + ".err") {
        std::vector<std::string> environment = variables;
        for (char** v = environ; *v != nullptr; ++v) {
            environment.push_back(*v);
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, outputFile.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_addopen(&files, 2, errorFile.c_str(), O_WRONLY | O_CREAT, 0644);
        std::vector<char*> argv = pointers(arguments);
        std::vector<char*> envp = pointers(environment);
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) {
            pid = 0;
        }
        posix_spawn_file_actions_destroy(&files);
    }

    ~childProcess() {
        if (pid != 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t id() const { return pid; }

    // The exit code, or -1 when the program did not end by itself in time.
    int exitCode() {
        int status = 0;
        exited = waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output() const { return scratchRoot::readAll(outputFile); }
    std::string errors() const { return scratchRoot::readAll(errorFile); }

private:
    static std::vector<char*> pointers(const std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (const std::string& text : texts) {
            result.push_back(const_cast<char*>(text.c_str()));
        }
        result.push_back(nullptr);
        return result;
    }

    static int count;
    std::string outputFile;
    std::string errorFile;
    pid_t pid = 0;
    bool exited = false;
};

int childProcess::count = 0;

const std::string sc = QV_BIN_DIR "/sc";

class serviceProcessTest : public testing::Test {
public:
    std::unique_ptr<childProcess> startService(const std::vector<std::string>& variables = {}) {
        return std::make_unique<childProcess>(std::vector<std::string>{QV_FAKE_SERVICE},
                                              root.path(), variables);
    }

    std::unique_ptr<childProcess> runSc(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {sc};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<childProcess>(command, root.path());
    }

    bool reportsState(std::uint32_t state) {
        serviceStatusRecord record;
        return readServiceStatusFile(serviceStatusFile("Quorvel"), record) &&
               record.status.currentState == state;
    }

    bool waitUntilRunning() {
        return waitFor([&] { return reportsState(serviceState::running); });
    }

    bool hasEvent(const std::string& entry) {
        for (const std::string& event : root.events()) {
            if (event == entry) {
                return true;
            }
        }
        return false;
    }

    int countEvents(const std::string& entry) {
        int found = 0;
        for (const std::string& event : root.events()) {
            found += event == entry;
        }
        return found;
    }

    scratchRoot root;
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
