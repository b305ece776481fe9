// The host as a real process: qv_service's entry point with a fake service object, started with
// QV_ROOT in a temporary folder and controlled by signals and by sc.

#include "tests/fixtures/gdbCommands.h"
#include "tests/fixtures/mountNamespace.h"
#include "tests/fixtures/reachablePrograms.h"
#include "tests/fixtures/scopedUmask.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/serviceProcessFixture.h"
#include "tests/fixtures/unprivilegedUser.h"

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

    std::string runFolder() const { return root.path() + "/run"; }

    // A start that the pid file ends: with the code of its own, never that of an instance that
    // runs already, the file and the system's reason on standard error, and nothing started.
    void expectRefusedByThePidFile(childProcess& service, const std::string& problem) {
        EXPECT_EQ(service.exitCode(), 3) << service.errors();
        const std::string said = service.errors();
        EXPECT_NE(said.find("Quorvel does not start: its pid file " + runFolder() +
                            "/Quorvel.pid " + problem + ".\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("already running"), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(runFolder() + "/Quorvel.status"));
        EXPECT_FALSE(hasEvent("Information Quorvel 0x00000001 Started up successfully."));
    }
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
        // Whether the case is about a service that ran once: a query then shows how it ended.
        bool ranBefore;
    };
    const refusalCase cases[] = {
        {{"query", "Quorvel"}, 1, "the service Quorvel is not running", false},
        {{"control", "Quorvel", "stop"}, 1, "the service Quorvel is not running", true},
        {{"control", "Quorvel", "paramchange"}, 1, "the service Quorvel is not running", true},
        {{"control", "Quorvel", "interrogate"}, 1, "the service Quorvel is not running", true},
        {{"query", "Other"}, 1, "no service named \"Other\" is installed", true},
        {{"control", "../../tmp/x", "stop"},
         1,
         "no service named \"../../tmp/x\" is installed",
         true},
        {{"control", "Quorvel", "pause"}, 2, "unknown control \"pause\"", true},
        {{"query"}, 2, "usage: sc", true},
    };
    auto check = [&](bool ranBefore) {
        for (const refusalCase& c : cases) {
            if (ranBefore && !c.ranBefore) {
                continue;
            }
            SCOPED_TRACE(std::string(ranBefore ? "after a stop" : "never started") + ": " +
                         c.arguments.back());
            auto answer = runSc(c.arguments);
            EXPECT_EQ(answer->exitCode(), c.exitCode);
            EXPECT_NE(answer->errors().find(c.message), std::string::npos) << answer->errors();
        }
    };
    check(false);
    auto service = startService();
    ASSERT_TRUE(waitUntilRunning());
    kill(service->id(), SIGTERM);
    ASSERT_EQ(service->exitCode(), 0);
    check(true);
}

// The pid file goes with a clean stop, but only the one this instance locked: another instance
// started after the file was removed under the first one keeps its own.
TEST_F(serviceProcessTest, aStopRemovesOnlyThePidFileItLocked) {
    const std::string pidFile = servicePidFile("Quorvel");
    auto first = startService();
    ASSERT_TRUE(waitUntilRunning());
    ASSERT_EQ(serviceLockHolder("Quorvel"), first->id());
    ASSERT_TRUE(std::filesystem::remove(pidFile));

    auto second = startService();
    ASSERT_TRUE(waitFor([&] { return serviceLockHolder("Quorvel") == second->id(); }))
        << second->errors();
    kill(first->id(), SIGTERM);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(serviceLockHolder("Quorvel"), second->id()) << "sc still finds the second one";
    EXPECT_EQ(scratchRoot::readAll(pidFile), std::to_string(second->id()) + "\n");

    kill(second->id(), SIGTERM);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(pidFile));
}

// A new instance opens the pid file just before the old one, stopping, removes it, and gets the
// lock once the old one has let go: the lock on a removed file is worth nothing, so it starts over
// on a fresh file, where sc finds it. gdb holds the new instance between opening and locking.
TEST_F(serviceProcessTest, anInstanceThatLocksAPidFileRemovedMeanwhileLocksAFreshOne) {
    const std::string pidFile = servicePidFile("Quorvel");
    auto old = startService();
    ASSERT_TRUE(waitUntilRunning());

    const std::string atLock = root.path() + "/at-lock";
    const std::string goOn = root.path() + "/go-on";
    ASSERT_EQ(mkfifo(goOn.c_str(), 0600), 0);
    const std::string commands = root.path() + "/hold-at-lock.gdb";
    std::ofstream(commands) << gdbQuietStart
                            << "set breakpoint pending on\n"
                               // fcntl(fd, F_SETLK, ...): the pid file's lock.
                               "break fcntl if $rsi == 6\n"
                               "run\n"
                               "delete\n"
                               "shell touch '"
                            << atLock << "' && read line < '" << goOn
                            << "'\n"
                               "continue\n";
    childProcess gdb({"/usr/bin/gdb", "-nx", "-batch", "-x", commands, "--args", program},
                     root.path());
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(atLock) || gdb.ended(); },
                        std::chrono::seconds(120)))
        << gdb.output() << gdb.errors();
    ASSERT_FALSE(gdb.ended()) << gdb.output() << gdb.errors();

    kill(old->id(), SIGTERM);
    EXPECT_EQ(old->exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(pidFile)) << "the old one removed it";
    int release = -1;
    ASSERT_TRUE(
        waitFor([&] { return (release = open(goOn.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    close(release);

    pid_t holder = 0;
    ASSERT_TRUE(waitFor([&] {
        holder = serviceLockHolder("Quorvel");
        return (holder != 0 && reportsState(serviceState::running)) || gdb.ended();
    })) << gdb.output()
        << gdb.errors();
    EXPECT_NE(holder, 0) << "sc finds the new instance\n" << gdb.output() << gdb.errors();
    EXPECT_NE(holder, old->id());
    EXPECT_EQ(scratchRoot::readAll(pidFile), std::to_string(holder) + "\n");

    // The new instance: the only child of gdb's that runs the service.
    pid_t service = holder;
    if (service == 0) {
        std::ifstream children("/proc/" + std::to_string(gdb.id()) + "/task/" +
                               std::to_string(gdb.id()) + "/children");
        children >> service;
    }
    ASSERT_NE(service, 0);
    kill(service, SIGTERM);
    EXPECT_TRUE(waitFor([&] { return gdb.ended(); }, std::chrono::seconds(120)));
    EXPECT_FALSE(std::filesystem::exists(pidFile));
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
    // Its first event follows the report that it runs.
    ASSERT_TRUE(waitFor(
        [&] { return hasEvent("Information Quorvel 0x00000001 Started up successfully."); }));

    // While it runs: its pid file goes with a stop.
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
    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0);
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
            EXPECT_EQ(service->exitCode(), 3);
            EXPECT_NE(service->errors().find("Quorvel.pid is a symbolic link"), std::string::npos)
                << service->errors();
        } else {
            ASSERT_TRUE(waitUntilRunning());
            kill(service->id(), SIGTERM);
            EXPECT_EQ(service->exitCode(), 0);
        }
        EXPECT_EQ(scratchRoot::readAll(victim), "victim\n");
    }
}

// Where the service's user may not make or write its pid file, it says which file and why, and
// ends with the code of its own (3). As root the service runs as "nobody", whom the folders'
// permissions bind.
TEST_F(serviceProcessTest, aPidFileItCannotUseEndsTheStartWithItsOwnCodeAndTheReason) {
    namespace fs = std::filesystem;
    struct unusableCase {
        const char* name;
        std::function<void()> prepare;
        std::string problem;
    };
    const reachablePrograms programs({program});
    if (!programs.unreachable().empty()) {
        GTEST_SKIP() << programs.unreachable();
    }
    const std::string run = runFolder();
    scratchFolder output;
    const unusableCase cases[] = {
        {"a run folder its user may not write",
         [&] {
             fs::create_directory(run);
             fs::permissions(run, fs::perms(0555));
         },
         "cannot be created: Permission denied"},
        {"a run folder its user may not make",
         [&] { fs::permissions(root.path(), fs::perms(0555)); },
         "cannot be created, since its folder " + run + " cannot be made: Permission denied"},
        {"a folder in its place", [&] { fs::create_directories(run + "/Quorvel.pid"); },
         "cannot be opened: Is a directory"},
    };
    for (const unusableCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(unprivilegedUser::letIn(root.path()));
        fs::remove_all(run);
        c.prepare();
        // Its output lies outside the root, which one case makes unwritable.
        childProcess service(unprivilegedUser::command({programs.at(program)}), output.path());
        expectRefusedByThePidFile(service, c.problem);
        fs::permissions(root.path(), fs::perms(0755));
        if (fs::exists(run)) {
            fs::permissions(run, fs::perms(0755));
        }
    }
}

// A read-only file system binds root too. The service runs in a mount namespace of its own, in
// which its run folder is mounted read-only.
TEST_F(serviceProcessTest, aPidFileOnAReadOnlyFileSystemEndsTheStartWithItsOwnCodeAndTheReason) {
    const std::string run = runFolder();
    std::filesystem::create_directory(run);
    const std::vector<std::string> variables = {"RUN=" + run};
    const std::string readOnly =
        "mount --bind \"$RUN\" \"$RUN\" && mount -o remount,bind,ro \"$RUN\"";
    if (childProcess(mountNamespace::command(readOnly, {"/bin/true"}), root.path(), variables)
            .exitCode() != 0) {
        GTEST_SKIP() << "this system refuses the test a mount namespace with a read-only mount "
                        "(neither root nor user namespaces)";
    }
    childProcess service(mountNamespace::command(readOnly, {program}), root.path(), variables);
    expectRefusedByThePidFile(service, "cannot be created: Read-only file system");
}

// A status file that cannot be written does not stop the service: it writes one event with the
// file and the reason, and runs, reloads and stops as ever. The second case is what an admin
// gets who makes the pid file for a service's user in a run folder that user may not write.
TEST_F(serviceProcessTest, aStatusFileThatCannotBeWrittenIsReportedOnceAndTheServiceRunsOn) {
    namespace fs = std::filesystem;
    struct unwritableCase {
        const char* name;
        std::function<void()> prepare;
        // Whether the service runs as a user whom permissions bind.
        bool unprivileged;
        const char* reason;
    };
    const reachablePrograms programs({program});
    if (!programs.unreachable().empty()) {
        GTEST_SKIP() << programs.unreachable();
    }
    const std::string run = runFolder();
    const std::string statusFile = run + "/Quorvel.status";
    const unwritableCase cases[] = {
        {"a folder in its place", [&] { fs::create_directories(statusFile); }, false,
         "Is a directory"},
        {"a run folder its user may not write, with the pid file made for that user",
         [&] {
             fs::create_directory(run);
             std::ofstream(run + "/Quorvel.pid");
             ASSERT_TRUE(unprivilegedUser::give(run + "/Quorvel.pid"));
             fs::permissions(run, fs::perms(0555));
             // The event log and the event source's registration are the user's.
             for (const char* folder :
                  {"var", "var/log", "var/log/eventlog", "var/lib", "var/lib/registry"}) {
                 fs::create_directory(root.path() + "/" + folder);
                 ASSERT_TRUE(unprivilegedUser::give(root.path() + "/" + folder));
             }
         },
         true, "Permission denied"},
    };
    for (const unwritableCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(unprivilegedUser::letIn(root.path()));
        fs::remove_all(run);
        fs::remove_all(root.path() + "/var");
        c.prepare();
        childProcess service(c.unprivileged ? unprivilegedUser::command({programs.at(program)})
                                            : std::vector<std::string>{program},
                             root.path());
        const std::string warning = "Warning Quorvel 0x800000CB The status file " + statusFile +
                                    " cannot be written: " + c.reason +
                                    ". The service runs on, but sc cannot show its state.";
        ASSERT_TRUE(waitFor([&] { return countEvents(warning) == 1 || service.ended(); }))
            << service.errors();
        ASSERT_FALSE(service.ended()) << service.errors();

        auto reload = runSc({"control", "Quorvel", "paramchange"});
        EXPECT_EQ(reload->exitCode(), 0) << reload->errors();
        EXPECT_TRUE(
            waitFor([&] { return countEvents("Information Quorvel 0x0000012C Reloaded.") == 1; }));
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << service.errors();
        EXPECT_EQ(root.events(), (std::vector<std::string>{
                                     "Information Quorvel 0x00000001 Started up successfully.",
                                     warning, "Information Quorvel 0x0000012C Constructing.",
                                     "Information Quorvel 0x00000006 Reloading configuration.",
                                     "Information Quorvel 0x0000012C Reloaded.",
                                     "Success Quorvel 0x0000012C State 0."}));
        fs::permissions(run, fs::perms(0755));
    }
}

// Once a report reaches the status file again, a later failure is a new fault, with an event of
// its own.
TEST_F(serviceProcessTest, aStatusFileThatFailsAgainAfterAWriteIsReportedAgain) {
    namespace fs = std::filesystem;
    const std::string statusFile = runFolder() + "/Quorvel.status";
    const std::string warning = "Warning Quorvel 0x800000CB The status file " + statusFile +
                                " cannot be written: Is a directory. The service runs on, but sc "
                                "cannot show its state.";
    fs::create_directories(statusFile);
    auto service = startService();
    ASSERT_TRUE(waitFor([&] { return countEvents(warning) == 1; })) << service->errors();

    fs::remove(statusFile);
    kill(service->id(), SIGUSR1);
    ASSERT_TRUE(waitFor([&] { return reportsState(serviceState::running); }));

    fs::remove(statusFile);
    fs::create_directory(statusFile);
    kill(service->id(), SIGUSR1);
    EXPECT_TRUE(waitFor([&] { return countEvents(warning) == 2; }));
    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0);
    EXPECT_EQ(countEvents(warning), 2) << "the stop's report fails within the same fault";
}
