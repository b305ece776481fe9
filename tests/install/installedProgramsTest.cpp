// The programs as `cmake --install build --prefix DIR` puts them on a machine: everything they take
// from their own folder lies together in DIR/bin, nothing refers back to the build tree, and the
// installed service runs from there: it watches, sends mail through the mail library beside it,
// answers its own sc, and names functions and lines in a crash report.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/waitFor.h"
#include "tests/install/installedFiles.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string startedUp = "Information Quorvel 0x00000001 Started up successfully.";

class installedPrograms : public testing::Test {
protected:
    explicit installedPrograms(const std::vector<std::string>& options = {}) {
        std::vector<std::string> command = {QV_CMAKE, "--install", QV_BUILD_DIR, "--prefix",
                                            prefix.path()};
        command.insert(command.end(), options.begin(), options.end());
        auto install = run(command);
        installExit = install->exitCode();
        installOutput = install->output() + install->errors();
        fs::create_directories(root.path() + "/etc/Quorvel");
    }

    std::unique_ptr<childProcess> run(const std::vector<std::string>& command) {
        return std::make_unique<childProcess>(command, output.path());
    }

    std::string installed(const std::string& name) const { return prefix.path() + "/bin/" + name; }

    // The install ran and put a folder of programs into the prefix.
    bool hasInstalled() const { return installExit == 0 && fs::is_directory(installed("")); }

    // A unit that reports silence at its first quiet wait and audio afterwards, with the mail
    // settings given.
    void configure(const std::string& recordings, const std::string& mail = "") {
        fs::create_directories(recordings);
        std::ofstream(root.path() + "/etc/Quorvel/qv.xml")
            << "<qv-config" + mail + "><monitor dir='" + recordings +
                   "' enable_monitoring='true' check_silence='true' error_log='true' "
                   "ok_reports='true'" +
                   (mail.empty() ? "" : " error_email='true' email='admin@example.org'") +
                   "/></qv-config>";
    }

    bool awaitEvent(const std::string& entry) {
        return waitFor([&] { return root.hasEvent(entry); });
    }

    std::string silenceIn(const std::string& recordings) {
        return "Error Quorvel 0xC0000065 No audio is being received in " + recordings +
               " (and hasn't been for 00 hours 00 minutes).";
    }

    static std::string mailSettings(const smtpTestServer& server) {
        return " server='127.0.0.1' port='" + std::to_string(server.port()) +
               "' sender='qv@example.org'";
    }

    bool awaitTrace(const std::string& line) {
        return waitFor([&] { return root.debugOutput().find(line + "\n") != std::string::npos; });
    }

    // The site's crashpost, as the README shows one: it keeps the report it is given, in the file
    // whose path this returns.
    std::string keepCrashReports() {
        const std::string report = root.path() + "/report.txt";
        std::ofstream(installed("crashpost"))
            << "#!/bin/sh\ncat >\"$QV_ROOT/report.part\" && mv \"$QV_ROOT/report.part\" " << report
            << "\n";
        fs::permissions(installed("crashpost"), fs::perms::owner_all);
        return report;
    }

    // The installed service, leaving no core file when it crashes.
    std::unique_ptr<childProcess> startCrashable() {
        return run({"/bin/sh", "-c", "ulimit -c 0 && exec \"$0\"", installed("qv_service")});
    }

    // Crashes the service and returns the report that crashpost kept.
    std::string crash(childProcess& service, const std::string& report) {
        kill(service.id(), SIGSEGV);
        EXPECT_TRUE(service.ended() || waitFor([&] { return service.ended(); }));
        EXPECT_EQ(service.endingSignal(), SIGSEGV);
        EXPECT_TRUE(waitFor([&] { return fs::exists(report); }));
        return scratchRoot::readAll(report);
    }

    // Starts the installed service without monitors, installs the mail library of another build
    // as cmake --install does from a new build's folder of programs, and reloads the service with
    // a monitor whose alarm is mailed to the server.
    std::unique_ptr<childProcess> startThenUpgradeAndMail(const smtpTestServer& server) {
        std::ofstream(root.path() + "/etc/Quorvel/qv.xml") << "<qv-config/>";
        auto service = startCrashable();
        EXPECT_TRUE(awaitEvent(startedUp)) << service->errors();

        const std::string newBuild = output.path() + "/new-build";
        fs::create_directories(newBuild);
        fs::copy_file(QV_MAIL_STACK_OF_ANOTHER_BUILD, newBuild + "/qv_mailstack.so");
        const std::string upgrade = output.path() + "/upgrade.cmake";
        std::ofstream(upgrade) << "file(INSTALL DESTINATION \"" << installed("")
                               << "\" TYPE MODULE FILES \"" << newBuild << "/qv_mailstack.so\")\n";
        auto install = run({QV_CMAKE, "-P", upgrade});
        EXPECT_EQ(install->exitCode(), 0) << install->output() << install->errors();
        EXPECT_EQ(scratchRoot::readAll(installed("qv_mailstack.so")),
                  scratchRoot::readAll(QV_MAIL_STACK_OF_ANOTHER_BUILD));

        const std::string recordings = root.path() + "/recordings";
        configure(recordings, mailSettings(server));
        kill(service->id(), SIGHUP);
        EXPECT_TRUE(awaitEvent(silenceIn(recordings)));
        return service;
    }

    scratchFolder prefix;
    scratchFolder output;
    scratchRoot root;
    int installExit = -1;
    std::string installOutput;
};

bool isExecutable(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) != 0;
}

bool isElf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    return in && std::string(magic, 4) == "\x7F"
                                          "ELF";
}

} // namespace

TEST_F(installedPrograms, everyFileTheProgramsTakeFromTheirFolderLiesBesideThem) {
    ASSERT_TRUE(hasInstalled()) << installOutput;
    for (const installedFile& file : installedFiles) {
        SCOPED_TRACE(file.name);
        const std::string path = installed(file.name);
        ASSERT_TRUE(fs::is_regular_file(path)) << installOutput;
        if (file.program) {
            EXPECT_TRUE(isExecutable(path));
        }
    }
    // The data files as the build made them.
    for (const char* data : {"qv-service-config-schema.xml", "qv_service_configurator.pver"}) {
        EXPECT_EQ(scratchRoot::readAll(installed(data)),
                  scratchRoot::readAll(std::string(QV_BIN_DIR "/") + data))
            << data;
    }
}

TEST_F(installedPrograms, needNothingFromTheBuildTree) {
    ASSERT_TRUE(hasInstalled()) << installOutput;
    int programs = 0;
    for (const auto& entry : fs::directory_iterator(prefix.path() + "/bin")) {
        const std::string path = entry.path().string();
        if (!isElf(path)) {
            continue;
        }
        ++programs;
        SCOPED_TRACE(path);
        // Read once each tool has ended: a check of what it had written so far would pass on
        // nothing. The launcher is linked statically and names no library at all.
        auto ldd = run({"/usr/bin/ldd", path});
        const bool dynamicallyLinked = ldd->exitCode() == 0;
        const std::string libraries = ldd->output() + ldd->errors();
        EXPECT_NE(libraries.find(dynamicallyLinked ? "libc.so" : "not a dynamic executable"),
                  std::string::npos)
            << libraries;
        EXPECT_EQ(libraries.find("not found"), std::string::npos) << libraries;
        EXPECT_EQ(libraries.find(QV_BUILD_DIR), std::string::npos) << libraries;
        auto readelf = run({"/usr/bin/readelf", "-d", path});
        ASSERT_EQ(readelf->exitCode(), 0) << readelf->errors();
        const std::string dynamic = readelf->output();
        EXPECT_NE(dynamic.find(dynamicallyLinked ? "Dynamic section" : "no dynamic section"),
                  std::string::npos)
            << dynamic;
        EXPECT_EQ(dynamic.find(QV_BUILD_DIR), std::string::npos) << dynamic;
    }
    EXPECT_EQ(programs, 7);
}

TEST_F(installedPrograms, theServiceRunsFromThePrefixWithItsMailLibraryAndSc) {
    ASSERT_TRUE(hasInstalled()) << installOutput;
    smtpTestServer server;
    const std::string recordings = root.path() + "/recordings";
    configure(recordings, mailSettings(server));
    auto service = run({installed("qv_service")});

    ASSERT_TRUE(awaitEvent(startedUp)) << service->errors();
    ASSERT_TRUE(awaitEvent(silenceIn(recordings)));
    ASSERT_TRUE(server.waitForMessages(1)) << scratchRoot::readAll(root.eventLogFile());
    const std::string maps =
        scratchRoot::readAll("/proc/" + std::to_string(service->id()) + "/maps");
    EXPECT_NE(maps.find(installed("qv_service.real")), std::string::npos);
    EXPECT_NE(maps.find(installed("qv_mailstack.so")), std::string::npos);

    std::ofstream(recordings + "/take-1.au") << "audio";
    EXPECT_TRUE(
        awaitEvent("Success Quorvel 0x0000012D Audio has been received in " + recordings + "."));

    auto query = run({installed("sc"), "query", "Quorvel"});
    EXPECT_EQ(query->exitCode(), 0) << query->errors();
    EXPECT_NE(query->output().find("STATE             : 4 RUNNING"), std::string::npos)
        << query->output();
    auto stop = run({installed("sc"), "control", "Quorvel", "stop"});
    EXPECT_EQ(stop->exitCode(), 0) << stop->errors();
    EXPECT_EQ(service->exitCode(), 0) << service->errors();
}

// A new build installed while the service runs: cmake --install puts each file in place as a new
// file, here the mail library of another build. The running service goes on with its own build,
// and mails its alarms through the library of that build it checked at the start.
TEST_F(installedPrograms, anUpgradeInstalledWhileTheServiceRunsLosesNoAlarm) {
    ASSERT_TRUE(hasInstalled()) << installOutput;
    smtpTestServer server;
    auto service = startThenUpgradeAndMail(server);
    EXPECT_TRUE(server.waitForMessages(1)) << scratchRoot::readAll(root.eventLogFile());
    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0) << service->errors();
}

// The library kept through an upgrade is loaded by a name of the process's own: a crash report
// names it by its file, which the upgrade deleted, with its build's version.
TEST_F(installedPrograms, aCrashReportNamesTheMailLibraryKeptThroughAnUpgrade) {
#ifdef QV_SANITIZE_BUILD
    GTEST_SKIP() << "the sanitizers own the fatal signals in this build";
#endif
    ASSERT_TRUE(hasInstalled()) << installOutput;
    const std::string report = keepCrashReports();
    smtpTestServer server;
    auto service = startThenUpgradeAndMail(server);
    ASSERT_TRUE(server.waitForMessages(1)) << scratchRoot::readAll(root.eventLogFile());
    const std::string text = crash(*service, report);
    EXPECT_NE(text.find("\n" + installed("qv_mailstack.so") + " (deleted) v.1.0.0.0/1.0.0.0 &"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("/proc/self/fd/"), std::string::npos) << text;
}

// Installed with --strip, as a distribution's packaging strips programs and libraries: the mail
// library keeps every byte the loader reads, and the service mails through it.
class strippedInstall : public installedPrograms {
protected:
    strippedInstall() : installedPrograms({"--strip"}) {}
};

TEST_F(strippedInstall, theServiceMailsThroughItsStrippedMailLibrary) {
    ASSERT_TRUE(hasInstalled()) << installOutput;
    auto readelf = run({"/usr/bin/readelf", "-S", installed("qv_mailstack.so")});
    ASSERT_EQ(readelf->exitCode(), 0) << readelf->errors();
    const std::string sections = readelf->output();
    ASSERT_NE(sections.find(".dynsym"), std::string::npos) << sections;
    EXPECT_EQ(sections.find(".symtab"), std::string::npos) << "stripped";
    smtpTestServer server;
    const std::string recordings = root.path() + "/recordings";
    configure(recordings, mailSettings(server));
    auto service = run({installed("qv_service")});
    ASSERT_TRUE(awaitEvent(silenceIn(recordings))) << service->errors();
    EXPECT_TRUE(server.waitForMessages(1)) << scratchRoot::readAll(root.eventLogFile());
    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0) << service->errors();
}

TEST_F(installedPrograms, aCrashOfTheServiceIsReportedWithFunctionsAndLines) {
#ifdef QV_SANITIZE_BUILD
    GTEST_SKIP() << "the sanitizers own the fatal signals in this build";
#endif
    ASSERT_TRUE(hasInstalled()) << installOutput;
    const std::string report = keepCrashReports();
    configure(root.path() + "/recordings");
    auto service = startCrashable();
    ASSERT_TRUE(awaitEvent(startedUp)) << service->errors();
    // The unit is in its loop: its quiet rounds are traced.
    ASSERT_TRUE(awaitTrace("idle")) << service->errors();

    const std::string text = crash(*service, report);
    EXPECT_EQ(text.rfind(
                  "Debug output for " + installed("qv_service.real") + " : unhandled exception", 0),
              0u)
        << text;
    // Names and lines come from the debug-help library beside the service, and from the
    // program's own debugging information, which the install keeps.
    EXPECT_NE(text.find("runServiceDispatcher"), std::string::npos) << text;
    EXPECT_NE(text.find("serviceDispatcher.cpp:"), std::string::npos) << text;
}
