// qv_service itself, end to end: the real program with the schema next to it, a QV_ROOT in a
// scratch folder, real directories, a real SMTP server, signals and sc.

#include "mail/transferLimits.h"
#include "mailStackFiles.h"
#include "service/qvUnit.h"
#include "support/hexText.h"
#include "support/passwordCipher.h"
#include "support/passwordTransform.h"
#include "tests/fixtures/inotifyWatches.h"
#include "tests/fixtures/mountNamespace.h"
#include "tests/fixtures/processStatus.h"
#include "tests/fixtures/reachablePrograms.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/serviceProcessFixture.h"
#include "tests/fixtures/silentNameServer.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/threadSanitizerBuild.h"
#include "tests/fixtures/unprivilegedUser.h"
#include "tests/service/awaitClockPast.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string startedUp = "Information Quorvel 0x00000001 Started up successfully.";
const std::string reloading = "Information Quorvel 0x00000006 Reloading configuration.";

class qvServiceProcess : public serviceProcessFixture {
public:
    explicit qvServiceProcess(const std::string& program = QV_BIN_DIR "/qv_service")
        : serviceProcessFixture(program) {
        fs::create_directories(root.path() + "/etc/Quorvel");
    }

    ~qvServiceProcess() override {
        for (auto& service : running) {
            // One that has ended is reaped already: its number may belong to another process.
            if (!service->ended()) {
                kill(service->id(), SIGTERM);
                service->exitCode();
            }
        }
    }

    void writeConfiguration(const std::string& text) {
        // Written whole, then renamed, as an editor saves: a reload never sees half a file.
        std::string path = root.path() + "/etc/Quorvel/qv.xml";
        std::ofstream(path + ".new") << text;
        fs::rename(path + ".new", path);
    }

    std::string recordings(const std::string& name) {
        std::string path = root.path() + "/recordings/" + name;
        fs::create_directories(path);
        return path;
    }

    childProcess& start(const std::vector<std::string>& variables = {}) {
        running.push_back(startService(variables));
        return *running.back();
    }

    // The position of the first event from `from` on that equals the entry; -1 when none does.
    int find(const std::string& entry, int from = 0) {
        std::vector<std::string> events = root.events();
        for (int i = from; i < static_cast<int>(events.size()); ++i) {
            if (events[i] == entry) {
                return i;
            }
        }
        return -1;
    }

    bool awaitEvent(const std::string& entry, int from = 0) {
        return waitFor([&] { return find(entry, from) >= 0; });
    }

    static std::string silence(const std::string& dir) {
        return "Error Quorvel 0xC0000065 No audio is being received in " + dir +
               " (and hasn't been for 00 hours 00 minutes).";
    }
    static std::string audio(const std::string& dir) {
        return "Success Quorvel 0x0000012D Audio has been received in " + dir + ".";
    }
    static std::string error(const std::string& text) {
        return "Error Quorvel 0xC0000064 Error: " + text + ".";
    }
    static double secondsSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // A transfer given up by a reload or by the stop, after the grace of 5 seconds.
    static std::string reloadGaveUp(const std::string& url) {
        return error("SMTP (" + url +
                     ") failed: the reload gave the transfer up after its grace of 5 seconds, and "
                     "hands the e-mail on to the reloaded configuration");
    }
    static std::string stopGaveUp(const std::string& url) {
        return error("SMTP (" + url +
                     ") failed: the service's stop gave the transfer up after its grace of 5 "
                     "seconds");
    }
    // The silence alarm of the directory, sent to none of the recipients named, and why.
    static std::string alarmNotSent(const std::string& dir, const std::string& recipients,
                                    const std::string& why) {
        return error("The e-mail \": No audio is being received in " + dir + ".\" is not sent to " +
                     recipients + ": " + why);
    }
    static std::string stopGaveItUp() {
        return "the service's stop gave it up after its grace of 5 seconds";
    }
    std::string notLoaded(const std::string& reason) {
        return "Error Quorvel 0xC0000067 The configuration file " + root.path() +
               "/etc/Quorvel/qv.xml cannot be loaded: " + reason + ".";
    }

    // A monitor that reports silence at its first quiet wait, and audio afterwards.
    static std::string quickMonitor(const std::string& dir, const std::string& more = "") {
        return "<monitor dir='" + dir +
               "' enable_monitoring='true' check_silence='true' error_log='true' "
               "ok_reports='true' " +
               more + "/>";
    }

    // Starts the service with a wall clock that runs ahead by what shiftClock sets.
    childProcess& startWithShiftedClock() {
        shiftClock(0);
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        return start({"LD_PRELOAD=" QV_SHIFTED_CLOCK, "QV_CLOCK_SHIFT=" + clockShiftFile(),
                      std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                          ":verify_asan_link_order=0"});
    }
    // Renamed into place, so that the service never reads half of it.
    void shiftClock(int minutes) {
        std::ofstream(clockShiftFile() + ".new") << minutes * 60;
        fs::rename(clockShiftFile() + ".new", clockShiftFile());
    }
    std::string clockShiftFile() const { return root.path() + "/clock-shift"; }

    // The folders the service writes (run and var), made afresh and given to the unprivileged
    // user, as an admin gives them to a service's user.
    bool foldersItWritesGivenToTheUser() {
        for (const char* folder : {"run", "var"}) {
            fs::remove_all(root.path() + "/" + folder);
            fs::create_directory(root.path() + "/" + folder);
            if (!unprivilegedUser::give(root.path() + "/" + folder)) {
                return false;
            }
        }
        return true;
    }

    // How many times the service has reported its state: a reload ends with a report.
    unsigned statusReports() {
        serviceStatusRecord record;
        return readServiceStatusFile(serviceStatusFile("Quorvel"), record) ? record.reports : 0;
    }

    // Waits until the reloads under way have ended, and then until a service of one unit has been
    // through a whole quiet wait, after which a unit would have raised its alarm.
    bool awaitReloadsAndAQuietWait(unsigned reportsBefore, int reloads) {
        if (!waitFor([&] { return statusReports() >= reportsBefore + reloads; })) {
            return false;
        }
        auto quietWaits = [&] {
            std::string trace = root.debugOutput();
            int lines = 0;
            for (std::string::size_type at = 0;
                 (at = trace.find("idle\n", at)) != std::string::npos; ++at) {
                ++lines;
            }
            return lines;
        };
        // The second one to begin begins after the first has ended.
        const int before = quietWaits();
        return waitFor([&] { return quietWaits() >= before + 2; });
    }

    // How many events from the start up to the position given are the entry.
    int countBefore(const std::string& entry, int end) {
        std::vector<std::string> events = root.events();
        return static_cast<int>(std::count(events.begin(), events.begin() + end, entry));
    }

    // Starts the service with a FIFO in the place of a file that its start opens, sends the signal
    // while the start waits there, and releases it: feed gets the FIFO's writer (-1 when it could
    // not be opened). The signal must be a control: a stop ends the service cleanly, a reload is
    // logged and the service runs on.
    void signalWhileHeld(int signal, const std::string& fifo,
                         const std::vector<std::string>& variables,
                         const std::function<void(int)>& feed) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(root.eventLogFile());
        fs::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        auto service = startService(variables);
        const std::string wchan = "/proc/" + std::to_string(service->id()) + "/wchan";
        const bool held =
            waitFor([&] { return scratchRoot::readAll(wchan) == "wait_for_partner"; });
        if (held) {
            kill(service->id(), signal);
        }
        int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        feed(writer);
        if (writer >= 0) {
            close(writer);
        }
        ASSERT_TRUE(held) << "the start waits for a writer of " << fifo;

        if (signal == SIGHUP) {
            EXPECT_TRUE(awaitEvent(reloading)) << "ended by signal " << service->endingSignal();
            kill(service->id(), SIGTERM);
        }
        EXPECT_EQ(service->exitCode(), 0) << "ended by signal " << service->endingSignal();
        EXPECT_TRUE(reportsState(serviceState::stopped));
        EXPECT_EQ(countEvents(startedUp), 1);
    }

    std::vector<std::unique_ptr<childProcess>> running;
};

// The files of qv_service: the launcher, the service program it starts, and the schema they read.
const std::vector<std::string> serviceFiles = {QV_BIN_DIR "/qv_service",
                                               QV_BIN_DIR "/qv_service.real",
                                               QV_BIN_DIR "/qv-service-config-schema.xml"};

// The service's files copied into a folder of its own, where a test may change what lies beside
// the program.
struct ownProgramFolder {
    ownProgramFolder() {
        for (const std::string& file : serviceFiles) {
            fs::copy_file(file, folder / fs::path(file).filename().string());
        }
    }
    scratchFolder folder;
};

// qv_service started from such a folder.
class qvServiceInItsOwnFolder : protected ownProgramFolder, public qvServiceProcess {
public:
    qvServiceInItsOwnFolder() : qvServiceProcess(folder / "qv_service") {}

    // A monitor of dir that raises its alarm at its first quiet wait and mails it.
    static std::string mailingConfiguration(const smtpTestServer& server, const std::string& dir) {
        return "<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
               "' sender='qv@example.org'><monitor dir='" + dir +
               "' enable_monitoring='true' check_silence='true' error_log='true' "
               "error_email='true' email='a@example.org'/></qv-config>";
    }

    // Starts the service on a configuration without monitors, does what is given once it has
    // started (its mail library checked), and reloads it with one that mails the alarm of dir.
    childProcess& startThenMail(const smtpTestServer& server, const std::string& dir,
                                const std::function<void()>& afterTheStart,
                                const std::vector<std::string>& variables = {}) {
        writeConfiguration("<qv-config/>");
        childProcess& service = start(variables);
        EXPECT_TRUE(awaitEvent(startedUp));
        if (afterTheStart) {
            afterTheStart();
        }
        writeConfiguration(mailingConfiguration(server, dir));
        kill(service.id(), SIGHUP);
        return service;
    }
};

std::vector<std::string> subjects(const std::vector<receivedMessage>& messages) {
    std::vector<std::string> result;
    for (const receivedMessage& m : messages) {
        // The header field may be folded over several lines.
        std::string::size_type at = m.content.find("Subject: ") + 9;
        std::string subject;
        for (std::string::size_type end; (end = m.content.find("\r\n", at)) != std::string::npos;) {
            subject += m.content.substr(at, end - at);
            at = end + 2;
            if (m.content[at] != ' ' && m.content[at] != '\t') {
                break;
            }
        }
        result.push_back(m.recipients.front() + " " + subject);
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

TEST_F(qvServiceProcess, withoutAConfigurationFileTheServiceNeverRuns) {
    childProcess& service = start();
    EXPECT_NE(service.exitCode(), 0);
    EXPECT_FALSE(reportsState(serviceState::running));
    EXPECT_TRUE(reportsState(serviceState::stopped));
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{
                  "Error Quorvel 0xC0000003 Could not initialize the service.",
                  error("Configuration file not usable"), notLoaded("the file does not exist")}));
}

TEST_F(qvServiceProcess, aRootOfAnotherNameIsAFormatError) {
    writeConfiguration("<configuration><monitor dir='/tmp'/></configuration>");
    start();
    ASSERT_TRUE(awaitEvent(error("Configuration file format error")));
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{startedUp, error("Configuration file format error")}));
    EXPECT_TRUE(reportsState(serviceState::running));
}

TEST_F(qvServiceProcess, silenceIsReportedToEveryRecipientAndAudioEndsIt) {
    smtpTestServer server;
    std::string dir = recordings("studio");
    writeConfiguration("<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
                       "' sender='qv@example.org' sysid='Studio'>" +
                       quickMonitor(dir, "error_email='true' email='a@example.org;b@example.org'") +
                       "</qv-config>");
    start();
    ASSERT_TRUE(awaitEvent(silence(dir)));
    ASSERT_TRUE(server.waitForMessages(2));
    EXPECT_EQ(subjects(server.messages()),
              (std::vector<std::string>{
                  "a@example.org Studio: No audio is being received in " + dir + ".",
                  "b@example.org Studio: No audio is being received in " + dir + "."}));

    std::ofstream(dir + "/take1.au") << "audio";
    ASSERT_TRUE(awaitEvent(audio(dir)));
    ASSERT_TRUE(server.waitForMessages(4));
    std::vector<receivedMessage> all = server.messages();
    EXPECT_EQ(subjects({all[2], all[3]}),
              (std::vector<std::string>{
                  "a@example.org Studio: [notice] Audio has been received in " + dir + ".",
                  "b@example.org Studio: [notice] Audio has been received in " + dir + "."}));
    EXPECT_EQ(all[2].mailFrom, "qv@example.org");
}

// The mail libraries (libcurl, mimetic, and TLS below them) cost memory and start-up time: they are
// loaded only when the first mail goes out.
TEST_F(qvServiceProcess, theMailLibrariesAreLoadedWithTheFirstMail) {
    smtpTestServer server;
    std::string dir = recordings("studio");
    auto configuration = [&](const std::string& mail, int generation) {
        return "<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
               "' sender='qv@example.org'>" +
               quickMonitor(dir + std::string(generation, '/'), mail) + "</qv-config>";
    };
    auto mapped = [](pid_t pid) {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::set<std::string> found;
        for (std::string line; std::getline(maps, line);) {
            for (const char* name : {"libcurl", "libmimetic", "libssl", "qv_mailstack"}) {
                if (line.find(name) != std::string::npos) {
                    found.insert(name);
                }
            }
        }
        return found;
    };
    writeConfiguration(configuration("", 0));
    childProcess& service = start();
    ASSERT_TRUE(awaitEvent(silence(dir)));
    EXPECT_EQ(mapped(service.id()), std::set<std::string>()) << "no mail yet";

    int before = static_cast<int>(root.events().size());
    writeConfiguration(configuration("error_email='true' email='a@example.org'", 1));
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(awaitEvent(silence(dir + "/"), before));
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(mapped(service.id()),
              (std::set<std::string>{"libcurl", "libmimetic", "libssl", "qv_mailstack"}));
}

TEST_F(qvServiceProcess, reloadRestartsTheUnitsFromTheFileAndSurvivesADamagedFile) {
    std::string kept = recordings("kept"), removed = recordings("removed");
    // Each file names the kept directory in its own spelling, so that the events of each start
    // tell themselves apart from those of units that are still ending.
    auto keptOnly = [&](int generation) {
        return "<qv-config>" + quickMonitor(kept + std::string(generation, '/')) + "</qv-config>";
    };
    writeConfiguration("<qv-config>" + quickMonitor(removed) + quickMonitor(kept) + "</qv-config>");
    childProcess& service = start();
    ASSERT_TRUE(awaitEvent(silence(removed)));
    ASSERT_TRUE(awaitEvent(silence(kept)));

    struct reloadWay {
        const char* name;
        std::function<void()> send;
    };
    const reloadWay ways[] = {
        {"sc control Quorvel paramchange",
         [&] {
             EXPECT_EQ(runSc({"control", "Quorvel", "paramchange"})->exitCode(), 0);
         }},
        {"SIGHUP", [&] { kill(service.id(), SIGHUP); }},
    };
    int generation = 0;
    for (const reloadWay& way : ways) {
        SCOPED_TRACE(way.name);
        std::string dir = kept + std::string(++generation, '/');
        int before = static_cast<int>(root.events().size());
        writeConfiguration(keptOnly(generation));
        way.send();
        ASSERT_TRUE(awaitEvent(silence(dir), before));
        EXPECT_LT(find(reloading, before), find(silence(dir), before)) << "event 6 comes first";

        std::string take = "/take-" + std::to_string(generation) + ".au";
        std::ofstream(removed + take) << "audio";
        std::ofstream(kept + take) << "audio";
        ASSERT_TRUE(awaitEvent(audio(dir), before));
        EXPECT_EQ(find(audio(removed), before), -1) << "a removed monitor reports no more";
    }

    int before = static_cast<int>(root.events().size());
    writeConfiguration("<qv-config><monitor");
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(awaitEvent(error("Configuration file missing"), before));
    EXPECT_LT(find(reloading, before), find(error("Configuration file missing"), before));
    EXPECT_TRUE(reportsState(serviceState::running));

    before = static_cast<int>(root.events().size());
    writeConfiguration(keptOnly(++generation));
    kill(service.id(), SIGHUP);
    EXPECT_TRUE(awaitEvent(silence(kept + std::string(generation, '/')), before))
        << "a good file recovers";
}

// A reload goes on from what each unit knew: an alarm raised before it ends with its recovery
// event after it, and the unit of the reloaded file raises no second alarm for the same silence.
TEST_F(qvServiceProcess, anAlarmRaisedBeforeAReloadGetsItsRecoveryAfterIt) {
    std::string dir = recordings("studio");
    writeConfiguration("<qv-config>" + quickMonitor(dir) + "</qv-config>");
    childProcess& service = start();
    ASSERT_TRUE(awaitEvent(silence(dir)));
    const unsigned reports = statusReports();
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(awaitReloadsAndAQuietWait(reports, 1));

    std::ofstream(dir + "/take.au") << "audio";
    ASSERT_TRUE(awaitEvent(audio(dir)));
    const int recovered = find(audio(dir));
    EXPECT_EQ(countBefore(silence(dir), recovered), 1) << "no second alarm";
    EXPECT_LT(find(reloading), recovered);
}

// Audio written into silent directories while a reload stops their units and starts the new ones
// is reported for every directory: the watches go on through the reload.
TEST_F(qvServiceProcess, audioThatArrivesDuringAReloadIsReportedInEveryDirectory) {
    const int directories = 300;
    std::vector<std::string> dirs;
    std::string monitors;
    for (int i = 0; i < directories; ++i) {
        dirs.push_back(recordings("channel-" + std::to_string(i)));
        monitors += quickMonitor(dirs.back());
    }
    writeConfiguration("<qv-config>" + monitors + "</qv-config>");
    childProcess& service = start();
    auto counted = [&](const std::string& prefix) {
        int n = 0;
        for (const std::string& event : root.events()) {
            n += event.compare(0, prefix.size(), prefix) == 0;
        }
        return n;
    };
    const std::string silent = "Error Quorvel 0xC0000065 ", heard = "Success Quorvel 0x0000012D ";
    ASSERT_TRUE(waitFor([&] { return counted(silent) >= directories; }, std::chrono::seconds(60)));

    kill(service.id(), SIGHUP);
    for (const std::string& dir : dirs) {
        std::ofstream(dir + "/take.au") << "audio";
    }
    EXPECT_TRUE(waitFor([&] { return counted(heard) >= directories; }, std::chrono::seconds(60)));
    for (const std::string& dir : dirs) {
        EXPECT_TRUE(hasEvent(audio(dir))) << dir;
    }
}

// Saves in a row (each reload asked for while the one before runs) stop units right after their
// start: such a unit starts no notice, and the alarm of one silence is mailed once.
TEST_F(qvServiceProcess, fiveReloadsInARowMailTheAlarmOfOneSilenceOnce) {
    smtpTestServer server;
    std::string dir = recordings("studio");
    writeConfiguration("<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
                       "' sender='qv@example.org'>" +
                       quickMonitor(dir, "error_email='true' email='a@example.org'") +
                       "</qv-config>");
    childProcess& service = start();
    ASSERT_TRUE(waitUntilRunning());
    const unsigned reports = statusReports();
    for (int reload = 1; reload <= 5; ++reload) {
        kill(service.id(), SIGHUP);
        ASSERT_TRUE(waitFor([&] { return countEvents(reloading) == reload; }));
    }
    ASSERT_TRUE(awaitReloadsAndAQuietWait(reports, 5));
    ASSERT_TRUE(awaitEvent(silence(dir)));

    std::ofstream(dir + "/take.au") << "audio";
    ASSERT_TRUE(awaitEvent(audio(dir)));
    EXPECT_EQ(countBefore(silence(dir), find(audio(dir))), 1);
    ASSERT_TRUE(server.waitForMessages(2));
    std::vector<receivedMessage> messages = server.messages();
    EXPECT_EQ(subjects({messages[0], messages[1]}),
              (std::vector<std::string>{
                  "a@example.org : No audio is being received in " + dir + ".",
                  "a@example.org : [notice] Audio has been received in " + dir + "."}));
}

// While the file cannot be loaded no unit runs, but the watches go on: the reload that loads it
// again reports the audio that arrived meanwhile, which the old units had not seen.
TEST_F(qvServiceProcess, aGoodReloadAfterAFailedOneReportsTheAudioOfTheOutage) {
    std::string dir = recordings("studio");
    const std::string good = "<qv-config>" + quickMonitor(dir) + "</qv-config>";
    writeConfiguration(good);
    childProcess& service = start();
    ASSERT_TRUE(awaitEvent(silence(dir)));

    writeConfiguration("<qv-config><monitor");
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(awaitEvent(error("Configuration file missing")));
    std::ofstream(dir + "/take.au") << "audio";

    writeConfiguration(good);
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(awaitEvent(audio(dir)));
    EXPECT_EQ(countBefore(silence(dir), find(audio(dir))), 1);
    EXPECT_LT(find(error("Configuration file missing")), find(audio(dir)));
}

// Audio that arrives while the file cannot be loaded counts from when it came: at the good
// reload, a silence that has outlasted its interval since then is alarmed at once, and says how
// long it has really lasted. The test moves the service's clock on by a quarter of an hour.
TEST_F(qvServiceProcess, audioDuringAFailedReloadCountsFromWhenItCame) {
    std::string dir = recordings("studio");
    const std::string good = "<qv-config><monitor dir='" + dir +
                             "' enable_monitoring='true' check_silence='true' "
                             "silence_interval='10' error_log='true'/></qv-config>";
    writeConfiguration(good);
    childProcess& service = startWithShiftedClock();
    ASSERT_TRUE(waitUntilRunning());

    writeConfiguration("<qv-config><monitor");
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(awaitEvent(error("Configuration file missing")));
    std::ofstream(dir + "/take.au") << "audio";
    ASSERT_TRUE(waitFor([&] { return root.debugOutput().find("act\n") != std::string::npos; }))
        << "the audio of the outage is seen";

    shiftClock(15);
    writeConfiguration(good);
    kill(service.id(), SIGHUP);
    EXPECT_TRUE(awaitEvent("Error Quorvel 0xC0000065 No audio is being received in " + dir +
                           " (and hasn't been for 00 hours 15 minutes)."));
}

// Two monitors of one directory, written in the other order by a save (the editor's copy-to and
// paste can), each go on from their own state: each silence is alarmed once, by its own monitor,
// and the file that ends both is answered once by each, in the log and by mail. The test moves
// the service's clock on past the longer interval.
TEST_F(qvServiceProcess, monitorsOfOneDirectorySwappedByASaveKeepTheirOwnAlarms) {
    smtpTestServer server;
    std::string dir = recordings("studio");
    const std::string quick = "<monitor name='quick' dir='" + dir +
                              "' enable_monitoring='true' check_silence='true' "
                              "error_log='true' error_email='true' ok_reports='true' "
                              "email='quick@example.org'/>";
    const std::string patient = "<monitor name='patient' dir='" + dir +
                                "' enable_monitoring='true' check_silence='true' "
                                "silence_interval='10' error_email='true' ok_reports='true' "
                                "email='patient@example.org'/>";
    auto file = [&](const std::string& monitors) {
        return "<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
               "' sender='qv@example.org'>" + monitors + "</qv-config>";
    };
    writeConfiguration(file(quick + patient));
    childProcess& service = startWithShiftedClock();
    ASSERT_TRUE(awaitEvent(silence(dir)));
    ASSERT_TRUE(server.waitForMessages(1));

    const unsigned reports = statusReports();
    writeConfiguration(file(patient + quick));
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(awaitReloadsAndAQuietWait(reports, 1));
    shiftClock(11);
    ASSERT_TRUE(server.waitForMessages(2)) << "the patient monitor's alarm";
    std::ofstream(dir + "/take.au") << "audio";
    ASSERT_TRUE(awaitEvent(audio(dir)));
    ASSERT_TRUE(server.waitForMessages(4));
    kill(service.id(), SIGTERM);
    ASSERT_EQ(service.exitCode(), 0);

    EXPECT_EQ(countEvents(silence(dir)), 1);
    EXPECT_EQ(countEvents(audio(dir)), 1);
    EXPECT_EQ(subjects(server.messages()),
              (std::vector<std::string>{
                  "patient@example.org : No audio is being received in " + dir + ".",
                  "patient@example.org : [notice] Audio has been received in " + dir + ".",
                  "quick@example.org : No audio is being received in " + dir + ".",
                  "quick@example.org : [notice] Audio has been received in " + dir + "."}));
}

// The watches that a reload drops, and those that a failed reload keeps until the stop, end at
// once: a polling watch does not wait for its helpers' sleep, so that a hundred of them ended one
// after the other hold neither the reload nor the stop.
TEST_F(qvServiceProcess, pollingWatchesEndAtOnceWhenAReloadDropsThemOrAStopEndsThem) {
    const int directories = 100;
    // Directories that do not exist are watched by polling.
    auto configuration = [&](const std::string& spelling) {
        std::string monitors;
        for (int i = 0; i < directories; ++i) {
            monitors +=
                quickMonitor(root.path() + "/recordings/missing-" + std::to_string(i) + spelling);
        }
        return "<qv-config>" + monitors + "</qv-config>";
    };
    auto alarms = [&] {
        int n = 0;
        for (const std::string& event : root.events()) {
            n += event.compare(0, 25, "Error Quorvel 0xC0000065 ") == 0;
        }
        return n;
    };
    struct endingCase {
        const char* name;
        std::function<void(childProcess&)> end;
    };
    const endingCase cases[] = {
        {"a reload that names every directory anew",
         [&](childProcess& service) {
             const unsigned reports = statusReports();
             writeConfiguration(configuration("/"));
             kill(service.id(), SIGHUP);
             EXPECT_TRUE(waitFor([&] { return statusReports() > reports; }));
         }},
        {"a stop after a failed reload",
         [&](childProcess& service) {
             writeConfiguration("<qv-config><monitor");
             kill(service.id(), SIGHUP);
             ASSERT_TRUE(awaitEvent(error("Configuration file missing")));
         }},
    };
    for (const endingCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root.eventLogFile());
        writeConfiguration(configuration(""));
        childProcess& service = start();
        ASSERT_TRUE(waitFor([&] { return alarms() >= directories; }));
        c.end(service);
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
    }
}

// A directory that is not there when the service starts, and one that is deleted and made again,
// are watched once they exist: audio that arrives there ends their silence.
TEST_F(qvServiceProcess, directoriesThatAppearLaterOrComeBackAreWatched) {
    std::string later = root.path() + "/recordings/later";
    std::string remade = recordings("remade");
    writeConfiguration("<qv-config>" + quickMonitor(later) + quickMonitor(remade) + "</qv-config>");
    start();
    ASSERT_TRUE(awaitEvent(silence(later)));
    ASSERT_TRUE(awaitEvent(silence(remade)));

    fs::remove_all(remade);
    fs::create_directories(remade);
    std::ofstream(remade + "/take.au") << "audio";
    fs::create_directories(later);
    std::ofstream(later + "/take.au") << "audio";
    EXPECT_TRUE(awaitEvent(audio(remade)));
    EXPECT_TRUE(awaitEvent(audio(later)));
}

// A reload replaces the configuration and the units that the start made on another thread: the
// memory they held is reused by the new ones or goes back to the system, so that the service
// holds no more after reloads than a start of the new file would. The file's elements that start
// no unit hold some megabytes of text, which the parsed document holds as wide characters.
TEST_F(qvServiceProcess, aReloadKeepsNoMemoryThatTheReplacedConfigurationHeld) {
    if (threadSanitizerBuild) {
        GTEST_SKIP() << "the thread sanitizer's run-time keeps freed memory, and a shadow of all "
                        "memory, of its own: the process's size tells nothing of the service's";
    }
    const int elements = 300;
    const std::string text(8000, 'x');
    const long documentKib = elements * static_cast<long>(text.size()) * sizeof(wchar_t) / 1024;
    std::string notes;
    for (int i = 0; i < elements; ++i) {
        notes += "<note text='" + text + "'/>";
    }
    struct reloadCase {
        const char* name;
        bool keepsNotes;
    };
    const reloadCase cases[] = {{"a file with the same notes", true},
                                {"a file without the notes", false}};
    for (const reloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir =
            recordings(std::string("reloaded-") + (c.keepsNotes ? "same" : "smaller"));
        writeConfiguration("<qv-config>" + quickMonitor(dir) + notes + "</qv-config>");
        childProcess& service = start();
        ASSERT_TRUE(waitFor([&] { return countEvents(silence(dir)) == 1; }));
        const long started = processStatusKib(std::to_string(service.id()), "VmRSS");
        // Each reload spells the directory anew, so that its unit starts afresh and reports
        // silence at its first quiet wait, after the reload's end.
        for (int reload = 1; reload <= 2; ++reload) {
            const std::string spelling = dir + std::string(reload, '/');
            writeConfiguration("<qv-config>" + quickMonitor(spelling) +
                               (c.keepsNotes ? notes : "") + "</qv-config>");
            kill(service.id(), SIGHUP);
            ASSERT_TRUE(waitFor([&] { return countEvents(silence(spelling)) == 1; }));
        }
        const long reloaded = processStatusKib(std::to_string(service.id()), "VmRSS");
        ASSERT_GT(started, 0);
        EXPECT_LT(reloaded, started + (c.keepsNotes ? documentKib : -documentKib) / 2)
            << "after the start " << started << " KiB, after two reloads " << reloaded
            << " KiB; the document holds about " << documentKib << " KiB";
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
    }
}

// A recorder's store is often mounted over the watched directory, over a folder above it or over
// a folder inside the watched tree, after the service has started, and unmounted and mounted again
// later. Whatever the paths name now is watched: a new audio file in the store ends the silence
// alarm, also one that came before the service noticed the change. The service runs in a mount
// namespace of its own, where the test mounts; each step is followed by a new file in the store.
TEST_F(qvServiceProcess, aFileSystemMountedOverAWatchedDirectoryIsWatched) {
    if (!mountNamespace::available(root.path())) {
        GTEST_SKIP() << "this system refuses a mount namespace to the test (neither root nor user "
                        "namespaces)";
    }
    struct mountCase {
        const char* name;
        // The store is a folder of the watched tree; otherwise it is the watched directory.
        bool inTree;
        const char* before; // mounts made before the service starts
        std::vector<const char*> steps;
    };
    const mountCase cases[] = {
        {"mounted over after the start", false, "", {"mount -t tmpfs store \"$STORE\""}},
        {"unmounted", false, "mount -t tmpfs store \"$STORE\"", {"umount \"$STORE\""}},
        {"unmounted and mounted again",
         false,
         "mount -t tmpfs store \"$STORE\"",
         {"umount \"$STORE\"", "mount -t tmpfs store \"$STORE\""}},
        {"a bind mount", false, "", {"mount --bind \"$OTHER\" \"$STORE\""}},
        {"mounted over a folder above it",
         false,
         "",
         {"mount -t tmpfs store \"$PARENT\" && mkdir \"$STORE\""}},
        {"a folder of the tree mounted over", true, "", {"mount -t tmpfs store \"$STORE\""}},
        {"a folder of the tree unmounted",
         true,
         "mount -t tmpfs store \"$STORE\"",
         {"umount \"$STORE\""}},
        {"a folder of the tree unmounted and mounted again",
         true,
         "mount -t tmpfs store \"$STORE\"",
         {"umount \"$STORE\"", "mount -t tmpfs store \"$STORE\""}},
        {"a bind mount over a folder of the tree",
         true,
         "",
         {"mount --bind \"$OTHER\" \"$STORE\""}},
    };
    int number = 0;
    for (const mountCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string parent = recordings("mounted-" + std::to_string(++number));
        const std::string store = parent + "/store";
        const std::string other = recordings("other-" + std::to_string(number));
        const std::string watched = c.inTree ? parent : store;
        fs::create_directories(store);
        std::ofstream(other + "/earlier.au") << "audio";
        const std::vector<std::string> variables = {"STORE=" + store, "PARENT=" + parent,
                                                    "OTHER=" + other};
        writeConfiguration("<qv-config>" + quickMonitor(watched) + "</qv-config>");
        running.push_back(std::make_unique<childProcess>(
            mountNamespace::command(c.before, {program}), root.path(), variables));
        childProcess& service = *running.back();
        int step = 0;
        for (const char* commands : c.steps) {
            SCOPED_TRACE(commands);
            ++step;
            ASSERT_TRUE(waitFor([&] { return countEvents(silence(watched)) >= step; }));
            ASSERT_EQ(0, mountNamespace::run(service.id(), commands, root.path(), variables));
            std::ofstream(mountNamespace::seenBy(service.id(), store) + "/take-" +
                          std::to_string(step) + ".au")
                << "audio";
            EXPECT_TRUE(waitFor([&] { return countEvents(audio(watched)) >= step; }));
        }
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
    }
}

// A store mounted in shows the files it holds already. Those older than the last audio the old
// directory showed are no new audio: the silence alarm goes on until a new file comes. The
// debugger output shows each arrival of audio ("act") and each quiet round ("idle").
TEST_F(qvServiceProcess, filesAStoreHeldBeforeItWasMountedInEndNoAlarm) {
    if (!mountNamespace::available(root.path())) {
        GTEST_SKIP() << "this system refuses a mount namespace to the test (neither root nor user "
                        "namespaces)";
    }
    const auto arrivalsSince = [&](std::size_t position) {
        std::istringstream lines(root.debugOutput().substr(position));
        int arrivals = 0;
        for (std::string line; std::getline(lines, line);) {
            arrivals += line == "act";
        }
        return arrivals;
    };
    for (const bool inTree : {false, true}) {
        SCOPED_TRACE(inTree ? "a folder of the watched tree" : "the watched directory");
        const std::string parent = recordings(inTree ? "tree" : "plain");
        const std::string store = parent + "/store";
        const std::string other = recordings(inTree ? "other-tree" : "other-plain");
        const std::string watched = inTree ? parent : store;
        fs::create_directories(store);
        const std::vector<std::string> variables = {"STORE=" + store, "OTHER=" + other};
        writeConfiguration("<qv-config>" + quickMonitor(watched) + "</qv-config>");
        running.push_back(std::make_unique<childProcess>(mountNamespace::command("", {program}),
                                                         root.path(), variables));
        childProcess& service = *running.back();
        const std::string seen = mountNamespace::seenBy(service.id(), store);
        ASSERT_TRUE(waitFor([&] { return countEvents(silence(watched)) == 1; }));
        // Newer than the start of watching, older than the last audio.
        std::ofstream(other + "/stale.au") << "audio";
        awaitClockPast(other + "/stale.au");
        std::ofstream(seen + "/first.au") << "audio";
        ASSERT_TRUE(waitFor([&] { return countEvents(silence(watched)) == 2; }));
        ASSERT_EQ(1, countEvents(audio(watched)));

        const std::size_t beforeMount = root.debugOutput().size();
        ASSERT_EQ(0, mountNamespace::run(service.id(), "mount --bind \"$OTHER\" \"$STORE\"",
                                         root.path(), variables));
        // Once the store is watched, the round that looked at what it holds ends with an idle.
        ASSERT_TRUE(waitFor([&] { return watchesInode(service.id(), other); }));
        const std::size_t watching = root.debugOutput().size();
        ASSERT_TRUE(waitFor(
            [&] { return root.debugOutput().find("idle", watching) != std::string::npos; }));
        EXPECT_EQ(0, arrivalsSince(beforeMount)) << "an older file counted as new audio";

        std::ofstream(seen + "/new.au") << "audio";
        EXPECT_TRUE(waitFor([&] { return countEvents(audio(watched)) == 2; }));
        EXPECT_EQ(1, arrivalsSince(beforeMount));
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
    }
}

// The stored password is deciphered once by the onload pass, with the program key of the
// configuration folder when there is one, and used for a login over STARTTLS.
TEST_F(qvServiceProcess, anEncipheredPasswordLogsInOverStarttls) {
    struct keyCase {
        const char* name;
        const char* keyFile; // nullptr: no key file, the built-in key
    };
    const keyCase cases[] = {{"built-in key", nullptr},
                             {"key file", "00112233445566778899AABBCCDDEEFF"}};
    for (const keyCase& c : cases) {
        SCOPED_TRACE(c.name);
        scratchFolder certificates;
        smtpTestServerOptions options =
            starttlsWithLogin(certificates.path(), "recorder", "s3cret $ \"pass\"");
        smtpTestServer server(options);

        std::string stored;
        if (c.keyFile) {
            std::ofstream(root.path() + "/etc/Quorvel/password.key") << c.keyFile << "\n";
            unsigned char key[16];
            std::string bytes = hexDecode(c.keyFile);
            std::copy(bytes.begin(), bytes.end(), key);
            stored = hexEncode(passwordCipher(key).encrypt(options.password));
        } else {
            stored = (*passwordTransformer)(
                std::make_pair(std::string("encrypt-password"), options.password));
        }
        std::string dir = recordings(c.keyFile ? "with-key" : "without-key");
        writeConfiguration("<qv-config server='localhost' port='" + std::to_string(server.port()) +
                           "' username='recorder' password='" + stored +
                           "' sender='qv@example.org' recipient='ops@example.org'>" +
                           quickMonitor(dir, "error_email='true'") + "</qv-config>");
        childProcess& service = start({"QV_CA_FILE=" + options.certificate.certificateFile});
        ASSERT_TRUE(server.waitForMessages(1));
        receivedMessage message = server.messages().front();
        EXPECT_EQ(message.login, "recorder");
        EXPECT_TRUE(message.encrypted);
        EXPECT_EQ(find("Error Quorvel 0xC0000064", 0), -1);
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal() << service.errors();
        fs::remove(root.path() + "/etc/Quorvel/password.key");
    }
}

TEST_F(qvServiceProcess, sigtermEndsEveryUnitAndASecondInstanceRefuses) {
    std::string a = recordings("a"), b = recordings("b");
    writeConfiguration("<qv-config>" + quickMonitor(a) + quickMonitor(b) + "</qv-config>");
    childProcess& first = start();
    ASSERT_TRUE(awaitEvent(silence(a)));
    ASSERT_TRUE(awaitEvent(silence(b)));

    auto second = startService();
    EXPECT_EQ(second->exitCode(), 2);
    EXPECT_NE(second->errors().find("Quorvel is already running"), std::string::npos)
        << second->errors();

    kill(first.id(), SIGTERM);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(reportsState(serviceState::stopped));
    EXPECT_EQ(countEvents(startedUp), 1);
}

// After the service has ended, sc query shows how, as a service manager does: stopped, with the
// exit codes of the last report; a process that ended without reporting a stop (killed, crashed)
// is stopped with the code of an aborted process and a line that says so. Only a process that
// ends by itself removes its pid file.
TEST_F(qvServiceProcess, scQueryShowsHowTheServiceEnded) {
    struct endingCase {
        const char* name;
        bool configured;
        std::function<void(qvServiceProcess&, childProcess&)> end;
        bool endsByItself;
        const char* win32ExitCode;
        const char* serviceExitCode;
    };
    const endingCase cases[] = {
        {"SIGTERM", true, [](qvServiceProcess&, childProcess& s) { kill(s.id(), SIGTERM); }, true,
         "0", "0 (0x0)"},
        {"sc control stop", true,
         [](qvServiceProcess& test, childProcess&) {
             EXPECT_EQ(test.runSc({"control", "Quorvel", "stop"})->exitCode(), 0);
         },
         true, "0", "0 (0x0)"},
        // A failure of the service's own: "Could not initialize the service."
        {"a start without a configuration file", false, [](qvServiceProcess&, childProcess&) {},
         true, "1066", "3221225475 (0xC0000003)"},
        {"SIGKILL", true, [](qvServiceProcess&, childProcess& s) { kill(s.id(), SIGKILL); }, false,
         "1067", "0 (0x0)"},
    };
    const std::string pidFile = servicePidFile("Quorvel");
    const std::string dir = recordings("studio");
    for (const endingCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root.path() + "/run");
        fs::remove_all(root.path() + "/etc/Quorvel/qv.xml");
        if (c.configured) {
            writeConfiguration("<qv-config>" + quickMonitor(dir) + "</qv-config>");
        }
        auto service = startService();
        if (c.configured) {
            ASSERT_TRUE(waitUntilRunning()) << service->errors();
        }
        c.end(*this, *service);
        service->exitCode();
        EXPECT_EQ(service->endingSignal() == 0, c.endsByItself);
        EXPECT_EQ(fs::exists(pidFile), !c.endsByItself);

        auto query = runSc({"query", "Quorvel"});
        EXPECT_EQ(query->exitCode(), 1) << "the service does not run";
        const std::string shown = query->output();
        EXPECT_NE(shown.find("SERVICE_NAME: Quorvel\n  STATE             : 1 STOPPED\n"),
                  std::string::npos)
            << shown << query->errors();
        EXPECT_NE(shown.find(std::string("  WIN32_EXIT_CODE   : ") + c.win32ExitCode + "\n"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find(std::string("  SERVICE_EXIT_CODE : ") + c.serviceExitCode + "\n"),
                  std::string::npos)
            << shown;
        const std::string notStopped =
            "  The service did not stop cleanly: its process ended while it reported 4 RUNNING.\n";
        EXPECT_EQ(shown.find(notStopped) != std::string::npos, !c.endsByItself) << shown;
        EXPECT_EQ(query->errors(), "");
    }

    // The pid file the killed one left is taken over by the next start.
    // The status file says RUNNING already, from the killed one: the new one has reported that it
    // runs once it has written its first event.
    const int startsBefore = countEvents(startedUp);
    auto again = startService();
    ASSERT_TRUE(waitFor([&] { return countEvents(startedUp) == startsBefore + 1; }))
        << again->errors();
    EXPECT_EQ(scratchRoot::readAll(pidFile), std::to_string(again->id()) + "\n");
    auto query = runSc({"query", "Quorvel"});
    EXPECT_EQ(query->exitCode(), 0);
    EXPECT_NE(query->output().find("STATE             : 4 RUNNING"), std::string::npos)
        << query->output();
    kill(again->id(), SIGTERM);
    EXPECT_EQ(again->exitCode(), 0);
}

// A status that sc cannot read is no proof that the service is down: sc says whether it runs, and
// names the file and the reason. The status is unreadable from the start (the service then runs
// with a warning), or made so once the service runs or has ended; the reader that may not read
// it is "nobody" when the test runs as root.
TEST_F(qvServiceProcess, scQuerySaysWhyItCannotReadTheStatus) {
    struct unreadableCase {
        const char* name;
        std::function<void(const std::string&)> beforeTheStart;
        std::function<void(const std::string&)> onceRunning;
        // Whether the service is stopped before sc asks.
        bool stopped;
        bool unprivilegedReader;
        const char* reason;
    };
    auto nothing = [](const std::string&) {};
    auto unreadable = [](const std::string& file) { fs::permissions(file, fs::perms::none); };
    const unreadableCase cases[] = {
        {"a folder in its place", [](const std::string& file) { fs::create_directories(file); },
         nothing, false, false, "Is a directory"},
        {"a file its reader may not read", nothing, unreadable, false, true, "Permission denied"},
        {"a file without a complete status", nothing,
         [](const std::string& file) { std::ofstream(file) << "state=4 RUNNING\n"; }, false, false,
         "it does not hold a complete status"},
        {"a file its reader may not read, after a stop", nothing, unreadable, true, true,
         "Permission denied"},
    };
    const reachablePrograms reader({QV_BIN_DIR "/sc"});
    if (!reader.unreachable().empty()) {
        GTEST_SKIP() << reader.unreachable();
    }
    const std::string statusFile = serviceStatusFile("Quorvel");
    const std::string dir = recordings("studio");
    writeConfiguration("<qv-config>" + quickMonitor(dir) + "</qv-config>");
    ASSERT_TRUE(unprivilegedUser::letIn(root.path()));
    for (const unreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root.path() + "/run");
        fs::remove(root.eventLogFile());
        c.beforeTheStart(statusFile);
        auto service = startService();
        ASSERT_TRUE(awaitEvent(startedUp)) << service->errors();
        if (c.stopped) {
            kill(service->id(), SIGTERM);
            ASSERT_EQ(service->exitCode(), 0);
        }
        c.onceRunning(statusFile);

        std::vector<std::string> sc = {reader.at(QV_BIN_DIR "/sc"), "query", "Quorvel"};
        childProcess query(c.unprivilegedReader ? unprivilegedUser::command(sc) : sc, root.path());
        EXPECT_EQ(query.exitCode(), 1);
        const std::string expected =
            c.stopped
                ? "sc: the service Quorvel is not running; how it ended cannot be read from " +
                      statusFile + ": " + c.reason + ".\n"
                : "sc: Quorvel is running (process " + std::to_string(service->id()) +
                      "), but its status cannot be read from " + statusFile + ": " + c.reason +
                      ".\n";
        EXPECT_EQ(query.errors(), expected);
        EXPECT_EQ(query.output(), "");
        if (!c.stopped) {
            kill(service->id(), SIGTERM);
            EXPECT_EQ(service->exitCode(), 0);
        }
    }
}

// The service takes no command line: an argument, also a request for help, gets the usage line
// and a failure, and starts nothing: no pid or status file, no event, no registration.
TEST_F(qvServiceProcess, anArgumentGetsTheUsageLineAndStartsNothing) {
    writeConfiguration("<qv-config>" + quickMonitor(recordings("studio")) + "</qv-config>");
    const std::vector<std::string> arguments[] = {{"--help"}, {"-h"}, {"start"}, {""}};
    for (const std::vector<std::string>& given : arguments) {
        SCOPED_TRACE(given.front());
        std::vector<std::string> command = {program};
        command.insert(command.end(), given.begin(), given.end());
        childProcess refused(command, root.path());
        EXPECT_EQ(refused.exitCode(), 64);
        EXPECT_EQ(refused.errors(),
                  "usage: qv_service\nThe service Quorvel takes no arguments, so it did not "
                  "start. Started without any, it runs in the foreground until it is stopped; sc "
                  "controls it (sc query Quorvel, sc control Quorvel stop).\n");
        EXPECT_EQ(refused.output(), "");
        for (const char* folder : {"run", "var"}) {
            EXPECT_FALSE(fs::exists(root.path() + "/" + folder)) << folder;
        }
    }
}

// A stop shows as pending from the moment the service takes it until its units have ended. sc
// control stop waits for that, so that a query right after it shows the stop under way, and a
// script waits for STOPPED before it starts the service again. A unit held in a mail to a server
// that never greets holds the stop for the grace of a notice under way.
TEST_F(qvServiceProcess, aStopIsShownPendingUntilTheUnitsHaveEnded) {
    smtpTestServerOptions options;
    options.silent = smtpTestServerOptions::silentAtGreeting;
    smtpTestServer server(options);
    const std::string dir = recordings("studio");
    writeConfiguration("<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
                       "' sender='qv@example.org'>" +
                       quickMonitor(dir, "error_email='true' email='a@example.org'") +
                       "</qv-config>");
    const std::string abandoned = alarmNotSent(dir, "a@example.org", stopGaveItUp());
    childProcess& service = start();
    ASSERT_TRUE(waitFor([&] { return server.count("connect") == 1; }));

    auto stop = runSc({"control", "Quorvel", "stop"});
    EXPECT_EQ(stop->exitCode(), 0) << stop->errors();
    const std::string pending = "SERVICE_NAME: Quorvel\n  STATE             : 3 STOP_PENDING\n"
                                "  CONTROLS ACCEPTED :\n";
    EXPECT_EQ(stop->output(), "sc: stop sent to Quorvel (process " + std::to_string(service.id()) +
                                  ").\n" + pending +
                                  "  WIN32_EXIT_CODE   : 0\n  SERVICE_EXIT_CODE : 0 (0x0)\n");
    auto query = runSc({"query", "Quorvel"});
    EXPECT_EQ(query->exitCode(), 0) << query->errors();
    EXPECT_EQ(query->output().find(pending), 0u) << query->output();
    EXPECT_EQ(countEvents(abandoned), 0) << "the unit is still in its mail";

    EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
    EXPECT_TRUE(reportsState(serviceState::stopped));
    EXPECT_EQ(countEvents(abandoned), 1);
    childProcess& again = start();
    EXPECT_TRUE(waitFor([&] { return countEvents(startedUp) == 2 || again.ended(); }))
        << again.errors();
}

// A service whose status file can no longer be written ends cleanly all the same: sc must show
// that neither as a crash nor by the stale report, but say what it cannot know. A process killed
// meanwhile did not end cleanly, and is shown so. The run folder becomes read-only for the
// service's user ("nobody" when the test runs as root) once the service runs.
TEST_F(qvServiceProcess, scSaysWhatItCannotKnowOfAnEndItsStatusFileMissed) {
    const std::string run = root.path() + "/run";
    const std::string statusFile = serviceStatusFile("Quorvel");
    const std::string unknown =
        "sc: the service Quorvel is not running; how it ended is not known: it ended without a "
        "crash, but its status file " +
        statusFile +
        " still holds an earlier report, 4 RUNNING, as the service could not write "
        "its later ones.\n";
    struct endingCase {
        const char* name;
        std::function<void(qvServiceProcess&, childProcess&)> end;
        bool clean;
    };
    const endingCase cases[] = {
        {"sc control stop",
         [&unknown](qvServiceProcess& test, childProcess& service) {
             auto stop = test.runSc({"control", "Quorvel", "stop"});
             EXPECT_EQ(stop->exitCode(), 0);
             EXPECT_EQ(stop->output(), "sc: stop sent to Quorvel (process " +
                                           std::to_string(service.id()) + ").\n");
             EXPECT_EQ(stop->errors(), unknown);
         },
         true},
        {"SIGTERM", [](qvServiceProcess&, childProcess& service) { kill(service.id(), SIGTERM); },
         true},
        {"SIGKILL", [](qvServiceProcess&, childProcess& service) { kill(service.id(), SIGKILL); },
         false},
    };
    const reachablePrograms programs(serviceFiles);
    if (!programs.unreachable().empty()) {
        GTEST_SKIP() << programs.unreachable();
    }
    const std::string dir = recordings("studio");
    writeConfiguration("<qv-config>" + quickMonitor(dir) + "</qv-config>");
    fs::permissions(root.path() + "/etc/Quorvel/qv.xml", fs::perms(0644));
    ASSERT_TRUE(unprivilegedUser::letIn(root.path()));
    for (const endingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(foldersItWritesGivenToTheUser());
        childProcess service(unprivilegedUser::command({programs.at(program)}), root.path());
        ASSERT_TRUE(waitUntilRunning()) << service.errors();
        fs::permissions(run, fs::perms(0555));
        c.end(*this, service);
        service.exitCode();
        EXPECT_EQ(service.endingSignal() == 0, c.clean);

        auto query = runSc({"query", "Quorvel"});
        EXPECT_EQ(query->exitCode(), 1);
        if (c.clean) {
            EXPECT_EQ(query->errors(), unknown);
            EXPECT_EQ(query->output(), "");
            EXPECT_EQ(scratchRoot::readAll(servicePidFile("Quorvel")), "")
                << "left empty: no number for a script to signal";
            EXPECT_EQ(countEvents("Warning Quorvel 0x800000CC The status file " + statusFile +
                                  " cannot be written: Permission denied. The service has "
                                  "stopped, but sc cannot show how it ended."),
                      1);
        } else {
            EXPECT_NE(query->output().find("  WIN32_EXIT_CODE   : 1067\n"), std::string::npos)
                << query->output() << query->errors();
            EXPECT_NE(query->output().find("did not stop cleanly"), std::string::npos);
        }
        fs::permissions(run, fs::perms(0755));
    }
}

// What an admin gives a service that runs as another user: every machine-wide path below a folder
// of its own (QV_ROOT; only root may write /run, where the pid and status files lie otherwise),
// in which the user owns the folders run and var, not the configuration; and qv.xml readable
// through the user's group. The wizard writes a new qv.xml readable by its owner only, which such
// a service cannot load.
TEST_F(qvServiceProcess, underAnotherUserTheServiceNeedsARootOfItsOwnAndToReadQvXml) {
    if (!unprivilegedUser::isAnother()) {
        GTEST_SKIP() << "only a test that runs as root can run the service as another user";
    }
    const reachablePrograms programs(serviceFiles);
    if (!programs.unreachable().empty()) {
        GTEST_SKIP() << programs.unreachable();
    }
    struct readCase {
        const char* name;
        mode_t mode;
        bool runs;
    };
    const readCase cases[] = {
        {"read through the user's group", 0640, true},
        {"readable by its owner only, as the wizard writes it", 0600, false},
    };
    const std::string configuration = root.path() + "/etc/Quorvel/qv.xml";
    const std::string dir = recordings("studio");
    writeConfiguration("<qv-config>" + quickMonitor(dir) + "</qv-config>");
    ASSERT_TRUE(unprivilegedUser::letIn(root.path()));
    ASSERT_EQ(chown(configuration.c_str(), 0, unprivilegedUser::nobody), 0);
    for (const readCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(foldersItWritesGivenToTheUser());
        fs::permissions(configuration, fs::perms(c.mode));
        childProcess service(unprivilegedUser::command({programs.at(program)}), root.path());
        if (!c.runs) {
            EXPECT_EQ(service.exitCode(), 1);
            EXPECT_TRUE(
                hasEvent(notLoaded("there is no permission to read it (Permission denied)")));
            continue;
        }
        ASSERT_TRUE(awaitEvent(silence(dir))) << service.errors();
        auto query = runSc({"query", "Quorvel"});
        EXPECT_EQ(query->exitCode(), 0) << query->errors();
        EXPECT_NE(query->output().find("STATE             : 4 RUNNING"), std::string::npos)
            << query->output();
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << service.errors();
        EXPECT_TRUE(reportsState(serviceState::stopped));
        EXPECT_FALSE(fs::exists(servicePidFile("Quorvel")));
    }
}

// The key of the stored password must be the administrator's secret: the service says so when
// others may read or change its file, or when the file cannot be used, at start and at every
// reload, so that a mended file is seen without a restart.
TEST_F(qvServiceProcess, anUnprotectedOrUnusableKeyFileIsReportedAtStartAndAtEachReload) {
    const std::string keyFile = root.path() + "/etc/Quorvel/password.key";
    struct keyCase {
        const char* name;
        const char* content;
        mode_t mode;
        std::string warning;
    };
    const keyCase cases[] = {
        {"readable by others", "00112233445566778899AABBCCDDEEFF\n", 0644,
         "Warning Quorvel 0x800000C9 The key file " + keyFile +
             " can be read or written by other users: the SMTP password stored with it is not "
             "protected."},
        {"writable by the group", "00112233445566778899AABBCCDDEEFF\n", 0620,
         "Warning Quorvel 0x800000C9 The key file " + keyFile +
             " can be read or written by other users: the SMTP password stored with it is not "
             "protected."},
        {"malformed", "00112233445566778899AABBCCDDEEF\n", 0600,
         "Warning Quorvel 0x800000CA The key file " + keyFile +
             " is not used: it does not hold exactly 32 hexadecimal digits."},
    };
    writeConfiguration("<qv-config/>");
    for (const keyCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root.eventLogFile());
        std::ofstream(keyFile) << c.content;
        ASSERT_EQ(chmod(keyFile.c_str(), c.mode), 0);
        childProcess& service = start();
        ASSERT_TRUE(awaitEvent(c.warning));
        EXPECT_EQ(root.events(), (std::vector<std::string>{startedUp, c.warning}));

        kill(service.id(), SIGHUP);
        ASSERT_TRUE(waitFor([&] { return countEvents(c.warning) == 2; }));
        EXPECT_LT(find(reloading), find(c.warning, 2));

        // Mended: the next reload says nothing more.
        std::ofstream(keyFile) << "00112233445566778899AABBCCDDEEFF\n";
        ASSERT_EQ(chmod(keyFile.c_str(), 0600), 0);
        kill(service.id(), SIGHUP);
        ASSERT_TRUE(waitFor([&] { return countEvents(reloading) == 2; }));
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0);
        EXPECT_EQ(countEvents(c.warning), 2);
        EXPECT_EQ(root.events().size(), 5u);
    }
}

// A stop or reload signal that comes while the program is still being set up, before its main
// function runs, must wait for the dispatcher like one that comes later, not end the process. The
// set-up is held by the key file of the stored password, read then: a FIFO, whose opening waits
// for a writer.
TEST_F(qvServiceProcess, aSignalBeforeTheMainFunctionIsAControlNotTheEnd) {
    const std::string keyFile = root.path() + "/etc/Quorvel/password.key";
    const std::string key = "00112233445566778899AABBCCDDEEFF\n";
    writeConfiguration("<qv-config/>");
    for (int signal : {SIGTERM, SIGHUP}) {
        signalWhileHeld(signal, keyFile, {}, [&](int writer) {
            // The key comes through the FIFO; a regular file takes its place for every later
            // reading.
            if (writer >= 0) {
                EXPECT_EQ(write(writer, key.data(), key.size()), static_cast<ssize_t>(key.size()));
            }
            std::ofstream(keyFile + ".new") << key;
            fs::permissions(keyFile + ".new", fs::perms::owner_read | fs::perms::owner_write);
            fs::rename(keyFile + ".new", keyFile);
        });
    }
}

// A supervisor may signal right after it started the service, while the system's loader still
// maps and relocates the program's libraries: a stop must still be a clean stop and a reload a
// reload. The start is held there by an audit library of the loader, until a writer opens its FIFO.
TEST_F(qvServiceProcess, aSignalWhileTheLibrariesLoadIsAControlNotTheEnd) {
    if (threadSanitizerBuild) {
        GTEST_SKIP() << "the thread sanitizer's run-time cannot load beside an audit library of "
                        "the loader: no room is left for it in the static TLS block";
    }
    const std::string fifo = root.path() + "/loader-hold";
    writeConfiguration("<qv-config/>");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        signalWhileHeld(signal, fifo, {"LD_AUDIT=" QV_LOADER_HOLD, "QV_LOADER_HOLD=" + fifo},
                        [](int) {});
    }
}

// No configuration nests anywhere near this deep; freeing such a tree one level per call would
// overflow the stack. The file is refused like one that does not load.
TEST_F(qvServiceProcess, aConfigurationNestedFarTooDeepIsRefusedAtStartAndAtReload) {
    const int levels = 200000;
    std::string opening, closing;
    for (int i = 0; i < levels; ++i) {
        opening += "<a>";
        closing += "</a>";
    }
    const std::string deep = "<qv-config>" + opening + closing + "</qv-config>";
    const std::string truncated = "<qv-config>" + opening;

    for (const std::string* file : {&deep, &truncated}) {
        SCOPED_TRACE(file == &deep ? "well-formed" : "cut off");
        fs::remove(root.eventLogFile());
        writeConfiguration(*file);
        childProcess& refused = start();
        EXPECT_EQ(refused.exitCode(), 1) << "signal " << refused.endingSignal();
        EXPECT_EQ(root.events(), (std::vector<std::string>{
                                     "Error Quorvel 0xC0000003 Could not initialize the service.",
                                     error("Configuration file not usable"),
                                     notLoaded("its elements nest deeper than 100 levels")}));
    }

    std::string dir = recordings("studio");
    fs::remove(root.eventLogFile());
    writeConfiguration("<qv-config>" + quickMonitor(dir) + "</qv-config>");
    childProcess& service = start();
    ASSERT_TRUE(awaitEvent(silence(dir)));
    for (const std::string* file : {&deep, &truncated}) {
        SCOPED_TRACE(file == &deep ? "well-formed" : "cut off");
        int before = static_cast<int>(root.events().size());
        writeConfiguration(*file);
        kill(service.id(), SIGHUP);
        ASSERT_TRUE(awaitEvent(error("Configuration file missing"), before));
        EXPECT_TRUE(reportsState(serviceState::running));
    }
    kill(service.id(), SIGTERM);
    EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
}

// Each refusal of the file is followed by the loader's reason, at start and at reload. A file with
// megabytes of text, which the toolkit's parser would take minutes over, is refused before it is
// parsed, so that a stop sent with the reload ends the service.
TEST_F(qvServiceProcess, aRefusedConfigurationIsFollowedByTheReasonAndHoldsNoStop) {
    std::string paragraph;
    for (int i = 0; i < 50; ++i) {
        paragraph += "A line of text that no configuration holds.\n";
    }
    std::string megabytes;
    while (megabytes.size() < 4 << 20) {
        megabytes += paragraph;
    }
    struct refusalCase {
        const char* name;
        std::string file; // empty: no file
        std::string reason;
    };
    const refusalCase cases[] = {
        {"missing", "", "the file does not exist"},
        {"not well-formed", "<qv-config>\n<monitor>\n</qv-config>",
         "it is not well-formed XML (XML parsing error: 'mismatched tag' at line 3)"},
        {"megabytes of text", "<qv-config>" + megabytes + "</qv-config>",
         "it holds a text or a piece of markup longer than 16384 bytes"},
    };
    const std::string path = root.path() + "/etc/Quorvel/qv.xml";
    auto write = [&](const refusalCase& c) {
        fs::remove(path);
        if (!c.file.empty()) {
            writeConfiguration(c.file);
        }
    };
    for (const refusalCase& c : cases) {
        SCOPED_TRACE(std::string("start, ") + c.name);
        fs::remove(root.eventLogFile());
        write(c);
        childProcess& refused = start();
        EXPECT_EQ(refused.exitCode(), 1) << "signal " << refused.endingSignal();
        EXPECT_EQ(root.events(), (std::vector<std::string>{
                                     "Error Quorvel 0xC0000003 Could not initialize the service.",
                                     error("Configuration file not usable"), notLoaded(c.reason)}));
    }

    std::string dir = recordings("studio");
    fs::remove(root.eventLogFile());
    writeConfiguration("<qv-config>" + quickMonitor(dir) + "</qv-config>");
    childProcess& service = start();
    ASSERT_TRUE(awaitEvent(silence(dir)));
    for (const refusalCase& c : cases) {
        SCOPED_TRACE(std::string("reload, ") + c.name);
        int before = static_cast<int>(root.events().size());
        write(c);
        kill(service.id(), SIGHUP);
        ASSERT_TRUE(awaitEvent(notLoaded(c.reason), before));
        EXPECT_EQ(find(notLoaded(c.reason), before),
                  find(error("Configuration file missing"), before) + 1);
    }
    // The last file again, with a stop right behind the reload.
    kill(service.id(), SIGHUP);
    kill(service.id(), SIGTERM);
    EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
}

// A mail server that stops answering must hold neither a reload nor a stop for longer than a few
// seconds: the notice under way is abandoned, and no further attempt or recipient is tried. The
// production bounds of a transfer (tens of seconds per attempt) stay in force. How soon the stop
// reaches the notice under way is the mail tests' (stalledServer); here a bound that only a notice
// held to its production limits would pass, which a busy machine keeps well within. The reloaded
// file names the directory in another spelling, a monitor of its own: no unit takes over the
// notice that the reload gave up, and the event log says who does not receive it, as it does for
// the notice that the stop gave up.
TEST_F(qvServiceProcess, aSilentMailServerHoldsNeitherAReloadNorAStop) {
    struct silenceCase {
        const char* name;
        smtpTestServerOptions::silence silent;
        const char* heldAt; // the server's event once it holds a notice
    };
    const silenceCase cases[] = {
        {"no greeting", smtpTestServerOptions::silentAtGreeting, "connect"},
        {"no reply to the message", smtpTestServerOptions::silentAfterData, "message"},
    };
    // Half the shortest production bound: a notice that was not abandoned would hold longer,
    // and a busy machine has time to spare.
    const double fewSeconds = defaultTransferLimits.connectSeconds / 2.0;
    for (const silenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        smtpTestServerOptions options;
        options.silent = c.silent;
        smtpTestServer server(options);
        std::string dir = recordings(std::string("held-") + (c.heldAt));
        auto configuration = [&](const std::string& spelling) {
            return "<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
                   "' sender='qv@example.org'>" +
                   quickMonitor(spelling,
                                "error_email='true' email='a@example.org;b@example.org'") +
                   "</qv-config>";
        };
        fs::remove(root.eventLogFile());
        writeConfiguration(configuration(dir));
        childProcess& service = start();
        ASSERT_TRUE(waitFor([&] { return server.count(c.heldAt) == 1; }));

        // The reloaded file spells the directory otherwise, so that its unit's events stand out.
        writeConfiguration(configuration(dir + "/"));
        auto reloadSent = std::chrono::steady_clock::now();
        kill(service.id(), SIGHUP);
        ASSERT_TRUE(awaitEvent(silence(dir + "/")));
        EXPECT_LT(secondsSince(reloadSent), fewSeconds);
        ASSERT_TRUE(waitFor([&] { return server.count(c.heldAt) == 2; }));

        auto stopSent = std::chrono::steady_clock::now();
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
        EXPECT_LT(secondsSince(stopSent), fewSeconds);

        EXPECT_EQ(server.count("connect"), 2) << "one attempt per start, to the first recipient";
        std::vector<std::string> seen = server.events();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "rcpt b@example.org"), 0);
        const std::string url = "smtp://127.0.0.1:" + std::to_string(server.port());
        const std::string both = "a@example.org, b@example.org";
        EXPECT_EQ(countEvents(reloadGaveUp(url)), 1);
        EXPECT_EQ(countEvents(alarmNotSent(dir, both,
                                           "a reload gave it up, and no monitor of " + dir +
                                               " that sends e-mail took it over")),
                  1);
        EXPECT_EQ(countEvents(stopGaveUp(url)), 1);
        EXPECT_EQ(countEvents(alarmNotSent(dir + "/", both, stopGaveItUp())), 1);
        EXPECT_EQ(countEvents(error("Email delivery from qv@example.org to a@example.org failed")),
                  0)
            << "a transfer given up is no failed delivery";
    }
}

// A reload saved while the alarm's mail waits for a server that greets late (a relay that scans
// its clients, a tarpit) gives the transfer up after its grace; the unit that takes over sends the
// alarm to every recipient, before anything else, so that each receives it once. A reload whose
// file cannot be loaded keeps the notice, with the unit's state, for the next one that can.
TEST_F(qvServiceProcess, anAlarmThatAReloadCutsShortReachesEveryRecipientOnce) {
    struct reloadCase {
        const char* name;
        bool failedReloadFirst;
    };
    const reloadCase cases[] = {{"one reload", false}, {"a failed reload, then a good one", true}};
    for (const reloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        smtpTestServerOptions options;
        // Far past the grace, so that a busy machine cannot deliver within it.
        options.greetingDelays = {std::chrono::minutes(2)};
        smtpTestServer server(options);
        std::string dir = recordings(c.failedReloadFirst ? "studio-2" : "studio-1");
        const std::string good =
            "<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
            "' sender='qv@example.org' sysid='Studio 1'>" +
            quickMonitor(dir, "error_email='true' email='a@example.org;b@example.org'") +
            "</qv-config>";
        fs::remove(root.eventLogFile());
        writeConfiguration(good);
        childProcess& service = start();
        ASSERT_TRUE(waitFor([&] { return server.count("connect") == 1; }));

        const unsigned reports = statusReports();
        if (c.failedReloadFirst) {
            writeConfiguration("<qv-config><monitor");
            kill(service.id(), SIGHUP);
            ASSERT_TRUE(awaitEvent(error("Configuration file missing")));
            writeConfiguration(good);
        }
        kill(service.id(), SIGHUP);
        ASSERT_TRUE(server.waitForMessages(2));
        ASSERT_TRUE(awaitReloadsAndAQuietWait(reports, c.failedReloadFirst ? 2 : 1));
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();

        const std::string alarm = " Studio 1: No audio is being received in " + dir + ".";
        EXPECT_EQ(subjects(server.messages()),
                  (std::vector<std::string>{"a@example.org" + alarm, "b@example.org" + alarm}));
        EXPECT_EQ(countEvents(silence(dir)), 1);
        EXPECT_EQ(countEvents(reloadGaveUp("smtp://127.0.0.1:" + std::to_string(server.port()))),
                  1);
        for (const std::string& event : root.events()) {
            EXPECT_EQ(event.find("Email delivery"), std::string::npos) << event;
            EXPECT_EQ(event.find("is not sent"), std::string::npos) << event;
        }
    }
}

// The network down: a name server that never answers keeps the mail server's name lookup waiting
// for minutes, and libcurl waited for its lookup when a transfer was given up. A reload and a stop
// during the lookup take the grace, far less than the lookup would.
TEST_F(qvServiceProcess, aNameServerThatNeverAnswersHoldsNeitherAReloadNorAStop) {
    const std::string refusal = silentNameServer::refusal(root.path());
    if (!refusal.empty()) {
        GTEST_SKIP() << refusal;
    }
    silentNameServer names(root.path());
    std::string dir = recordings("studio");
    writeConfiguration("<qv-config server='mail.example.org' sender='qv@example.org'>" +
                       quickMonitor(dir, "error_email='true' email='a@example.org'") +
                       "</qv-config>");
    running.push_back(std::make_unique<childProcess>(names.command({program}), root.path()));
    childProcess& service = *running.back();
    ASSERT_TRUE(waitFor([&] { return silentNameServer::queried(service.id()) > 0; }))
        << service.errors();

    // Far above the grace, far below the five tries of 30 seconds of the lookup.
    const double bound = 30;
    const unsigned reports = statusReports();
    const long queriedBefore = silentNameServer::queried(service.id());
    auto reloadSent = std::chrono::steady_clock::now();
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(waitFor([&] { return statusReports() > reports; }, std::chrono::seconds(200)));
    EXPECT_LT(secondsSince(reloadSent), bound);
    // The unit that took over looks the name up again, for the notice the reload gave up.
    ASSERT_TRUE(waitFor([&] { return silentNameServer::queried(service.id()) > queriedBefore; }));

    auto stopSent = std::chrono::steady_clock::now();
    kill(service.id(), SIGTERM);
    EXPECT_EQ(service.exitCode(std::chrono::seconds(200)), 0)
        << "signal " << service.endingSignal();
    EXPECT_LT(secondsSince(stopSent), bound);

    const std::string url = "smtp://mail.example.org:25";
    EXPECT_EQ(countEvents(reloadGaveUp(url)), 1);
    EXPECT_EQ(countEvents(stopGaveUp(url)), 1);
    EXPECT_EQ(countEvents(alarmNotSent(dir, "a@example.org", stopGaveItUp())), 1);
}

// A reload sent while an alarm is being delivered lets the delivery finish: the server answers the
// message a second after it came, the alarm arrives and nothing fails, and then the reload
// completes.
TEST_F(qvServiceProcess, aReloadLetsTheAlarmUnderWayArrive) {
    smtpTestServerOptions options;
    options.dataReplyDelay = std::chrono::seconds(1);
    smtpTestServer server(options);
    std::string dir = recordings("studio");
    auto configuration = [&](const std::string& spelling) {
        return "<qv-config server='127.0.0.1' port='" + std::to_string(server.port()) +
               "' sender='qv@example.org'>" +
               quickMonitor(spelling, "error_email='true' email='a@example.org'") + "</qv-config>";
    };
    writeConfiguration(configuration(dir));
    childProcess& service = start();
    ASSERT_TRUE(waitFor([&] { return server.count("data") == 1; }));

    // The reloaded file spells the directory otherwise, so that its unit's events stand out.
    writeConfiguration(configuration(dir + "/"));
    kill(service.id(), SIGHUP);
    ASSERT_TRUE(awaitEvent(silence(dir + "/"))) << "the reload completes";
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(
        subjects({server.messages()[0]}),
        std::vector<std::string>{"a@example.org : No audio is being received in " + dir + "."});
    EXPECT_EQ(server.count("lost"), 0);
    for (const std::string& event : root.events()) {
        EXPECT_EQ(event.find("Error Quorvel 0xC0000064"), std::string::npos) << event;
    }

    kill(service.id(), SIGTERM);
    EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
}

// The mail library is loaded days after the program started, perhaps from a folder being
// replaced. Without a library of its own build at the start (the folder has none), each mail that
// finds it unusable fails with its own reason, damaged libraries among them, and the next mail
// tries again: once the right library lies beside the program, mail goes out with no restart, and
// the library stays loaded.
TEST_F(qvServiceInItsOwnFolder, aMailLibraryThatCouldNotBeLoadedIsTriedAgainByTheNextMail) {
    smtpTestServer server;
    const std::string library = folder / mailStackFileName;
    std::string dir = recordings("studio");
    writeConfiguration(mailingConfiguration(server, dir));
    const std::string failed = error("Email delivery from qv@example.org to a@example.org failed");
    // Audio ends the silence, and the next quiet wait starts another: one more alarm mail.
    int takes = 0;
    auto nextAlarm = [&] { std::ofstream(dir + "/take-" + std::to_string(++takes) + ".au"); };

    childProcess& service = start();
    int mails = 0;
    std::map<std::string, int> reasons;
    for (const mailStackFiles::unusable& c : mailStackFiles::cases()) {
        SCOPED_TRACE(c.name);
        c.put(library);
        if (mails > 0) {
            nextAlarm();
        }
        ++mails;
        ASSERT_TRUE(waitFor([&] { return countEvents(failed) == mails; }));
        const std::string reason = error(mailStackFiles::failure(c, library));
        EXPECT_EQ(countEvents(reason), ++reasons[reason]);
    }

    mailStackFiles::installGood(library);
    nextAlarm();
    ASSERT_TRUE(server.waitForMessages(1));
    fs::remove(library);
    nextAlarm();
    ASSERT_TRUE(server.waitForMessages(2));
    EXPECT_EQ(
        subjects(server.messages()),
        std::vector<std::string>(2, "a@example.org : No audio is being received in " + dir + "."));
    EXPECT_EQ(countEvents(failed), mails);
    kill(service.id(), SIGTERM);
    EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
}

// A new build installed while the service runs, as cmake --install does it, renames each of its
// files into place: the mail library at the path is then of another build. The service goes on
// with its own build until it is restarted: it mails through the library of its build that it
// checked at the start and kept open, which the process's maps then show as deleted.
TEST_F(qvServiceInItsOwnFolder, anUpgradeInstalledWhileTheServiceRunsLosesNoAlarm) {
    smtpTestServer server;
    const std::string library = folder / mailStackFileName;
    mailStackFiles::installGood(library);
    std::string dir = recordings("studio");
    childProcess& service = startThenMail(server, dir, [&] {
        for (const char* file : {"qv_service", "qv_service.real", "qv-service-config-schema.xml"}) {
            mailStackFiles::install(folder / file, folder / file);
        }
        mailStackFiles::install(QV_MAIL_STACK_OF_ANOTHER_BUILD, library);
    });
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(
        subjects(server.messages()),
        std::vector<std::string>{"a@example.org : No audio is being received in " + dir + "."});
    for (const std::string& event : root.events()) {
        EXPECT_EQ(event.find("Error Quorvel 0xC0000064"), std::string::npos) << event;
    }
    const std::string maps =
        scratchRoot::readAll("/proc/" + std::to_string(service.id()) + "/maps");
    EXPECT_NE(maps.find(library + " (deleted)"), std::string::npos) << maps;
    kill(service.id(), SIGTERM);
    EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
}

// What lies at the path when the service starts and is not the mail library of its build is not
// kept: the path is tried at each mail, and the right library put there later is loaded without a
// restart.
TEST_F(qvServiceInItsOwnFolder, aMailLibraryNotOfItsBuildAtTheStartIsTriedAgainAtEachMail) {
    const std::vector<mailStackFiles::unusable> cases = mailStackFiles::cases();
    for (const char* name : {"missing", "zeroed past its first 4 KiB", "another build"}) {
        SCOPED_TRACE(name);
        const mailStackFiles::unusable& c = *std::find_if(
            cases.begin(), cases.end(), [&](const auto& u) { return u.name == std::string(name); });
        smtpTestServer server;
        const std::string library = folder / mailStackFileName;
        c.put(library);
        std::string dir = recordings(std::string("studio ") + name);
        writeConfiguration(mailingConfiguration(server, dir));
        fs::remove(root.eventLogFile());
        childProcess& service = start();
        ASSERT_TRUE(
            awaitEvent(error("Email delivery from qv@example.org to a@example.org failed")));
        EXPECT_EQ(countEvents(error(mailStackFiles::failure(c, library))), 1);

        mailStackFiles::installGood(library);
        std::ofstream(dir + "/take.au");
        ASSERT_TRUE(server.waitForMessages(1));
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
    }
}

// The file is checked before the loader opens it by its path. A library renamed into place in
// between was not checked: without a library kept from the start it is refused, and the next mail
// checks and uses it; with one, the mail goes out through the library kept.
TEST_F(qvServiceInItsOwnFolder, aMailLibraryReplacedWhileItIsLoadedIsNotUsedUnchecked) {
    if (threadSanitizerBuild) {
        GTEST_SKIP() << "the thread sanitizer's run-time cannot load beside an audit library of "
                        "the loader: no room is left for it in the static TLS block";
    }
    const std::string library = folder / mailStackFileName;
    const std::string replaced = error("The mail library " + library +
                                       " could not be loaded: it was replaced while it was being "
                                       "loaded");
    for (bool keptAtTheStart : {false, true}) {
        SCOPED_TRACE(keptAtTheStart ? "kept at the start" : "put there after the start");
        smtpTestServer server;
        fs::remove(library);
        fs::remove(root.eventLogFile());
        auto put = [&] {
            mailStackFiles::installGood(library);
            mailStackFiles::installGood(library + ".replacement");
        };
        if (keptAtTheStart) {
            put();
        }
        std::string dir = recordings(keptAtTheStart ? "kept" : "later");
        childProcess& service =
            startThenMail(server, dir, keptAtTheStart ? std::function<void()>() : put,
                          {"LD_AUDIT=" QV_REPLACE_ON_LOAD,
                           std::string("QV_REPLACE_ON_LOAD=") + mailStackFileName});
        if (keptAtTheStart) {
            ASSERT_TRUE(server.waitForMessages(1));
            EXPECT_EQ(countEvents(replaced), 0);
        } else {
            ASSERT_TRUE(
                awaitEvent(error("Email delivery from qv@example.org to a@example.org failed")));
            EXPECT_EQ(countEvents(replaced), 1);
            std::ofstream(dir + "/take.au");
            ASSERT_TRUE(server.waitForMessages(1));
            EXPECT_EQ(countEvents(replaced), 1);
        }
        EXPECT_FALSE(fs::exists(library + ".replacement")) << "the loader met the replacement";
        kill(service.id(), SIGTERM);
        EXPECT_EQ(service.exitCode(), 0) << "signal " << service.endingSignal();
    }
}

// A launcher that cannot start the service program beside it ends with the code of a failed
// start, never with that of an instance that runs already, and says what it could not start.
TEST_F(qvServiceInItsOwnFolder, aLauncherWithoutItsServiceProgramFailsAndSaysWhy) {
    const std::string serviceProgram = folder / "qv_service.real";
    fs::remove(serviceProgram);
    auto service = startService();
    EXPECT_EQ(service->exitCode(), 1);
    EXPECT_EQ(service->errors(),
              "qv_service: cannot start " + serviceProgram + ": No such file or directory\n");
}
