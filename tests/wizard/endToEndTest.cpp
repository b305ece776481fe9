// The wizard's commit against the real qv_service running in the same QV_ROOT: the reload command
// reaches the service, which reloads and watches the directories the wizard wrote.

#include "tests/fixtures/childTest.h"
#include "tests/fixtures/guiServiceFixture.h"
#include "tests/fixtures/latin1Locale.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/testMailers.h"
#include "wizardTesting.h"

#include <csignal>
#include <langinfo.h>

namespace {

class wizardWithService : public guiServiceFixture {};

// Channels named with characters of two, three and four bytes, one followed by a variation
// selector, and one with a combining accent.
const std::vector<std::string> channelNames = {
    "ok_caf\xC3\xA9",                  // é
    "ok_\xE2\x82\xAC",                 // €
    "ok_\xF0\x9F\x8E\x99\xEF\xB8\x8F", // 🎙️
    "ok_cafe\xCC\x81",                 // e and a combining acute accent
};

// The child's half of the locale test below: the wizard driven with real keys in a process that
// runs under a Latin-1 locale from its start, as the program would.
const childTest latin1Child{"latin1Child"};

class commitUnderLatin1 : public testing::Test {
    void TestBody() override {
        ASSERT_STREQ(nl_langinfo(CODESET), "ISO-8859-1") << "not run under the Latin-1 locale";
        programDirectoryAs installed(QV_BIN_DIR);
        wizardDriver w;
        w.goToDirectories();
        directoriesPage& page = w.dirs();
        ASSERT_EQ(page.channels().size(), channelNames.size() + 1);
        std::vector<std::string> sorted = channelNames;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(page.channels()[i + 1].label, wxString::FromUTF8(sorted[i]))
                << "shown as the name it is";
            EXPECT_EQ(page.channels()[i + 1].unnameable, "");
        }
        // The folder dialog starts at the root, as the bytes on disk.
        guiTest::driveNextModal<wxDirDialog>([&](wxDirDialog& dialog) {
            EXPECT_TRUE(guiTest::pumpUntil(
                [&] { return guiTest::chosenDirectory(dialog) == page.root(); }));
            guiTest::answerDialog(dialog, wxID_CANCEL);
        });
        guiTest::click(dynamic_cast<wxButton*>(page.FindWindow(1)));
        // The root is not watched on its own: each channel's audio is noticed by its own unit.
        w.selectRowWithKeys(0);
        wxUIActionSimulator().Char(WXK_SPACE);
        ASSERT_TRUE(guiTest::pumpUntil([&] { return !page.channels()[0].ticked; }));
        w.typeMinutes(2, "15");
        wxUIActionSimulator().Char(WXK_RETURN);
        ASSERT_TRUE(guiTest::pumpUntil([&] { return page.channels()[2].minutes == "15"; }));
        w.next();
        wxTEST_DIALOG(w.next(),
                      expectBox("Test not passed", "OK to continue without passing the email test?",
                                wxYES_NO, wxID_YES));
        EXPECT_EQ(w.current(), w.last());
    }
};

const bool latin1ChildRegistered = latin1Child.registerIn<commitUnderLatin1>(__FILE__, __LINE__);

} // namespace

TEST_F(wizardWithService, theCommitMakesTheRunningServiceReloadAndWatchTheNewDirectories) {
    // The wizard as installed: the real schema and the real sc beside it.
    programDirectoryAs installed(QV_BIN_DIR);
    root.write("recordings/old/.keep");
    root.write("recordings/station/ch1/.keep");
    root.write("recordings/station/ch2/.keep");
    root.write("etc/logger.ini",
               "[storage paths]\nLocalPath=" + root / "recordings/station" + "\n");
    root.write("etc/Quorvel/qv.xml",
               "<qv-config><monitor dir='" + root / "recordings/old" +
                   "' enable_monitoring='true' check_silence='true'/></qv-config>");
    auto service = startService();
    ASSERT_TRUE(waitUntilRunning()) << service->errors();

    smtpTestServer mailServer;
    wizardDriver w;
    w.goToSaver(hostAndPort(mailServer));
    wxTEST_DIALOG(w.testEmail(),
                  expectBox("Test passed", "The mail sending system indicates the message has "
                                           "been sent. Please check your inbox and press Next if "
                                           "you see the test email, otherwise press Back twice "
                                           "to change your settings."));
    w.next();
    ASSERT_EQ(w.current(), w.last());

    // sc runs on its own; its end is noticed only while events are pumped.
    ASSERT_TRUE(guiTest::pumpUntil([&] { return hasEvent(reloading); })) << service->errors();
    EXPECT_TRUE(noticesAudioIn(root / "recordings/station/ch1"));
    EXPECT_TRUE(noticesAudioIn(root / "recordings/station/ch2"));
    EXPECT_TRUE(reportsState(serviceState::running));

    w.next();
    EXPECT_TRUE(w.ended());
    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0);
}

// Under an admin's legacy Latin-1 locale the wizard writes each folder as it is on disk, and the
// service started on that file watches those very folders: below a root that logger.ini names in
// bytes read one for one, and in text after a byte-order mark.
TEST_F(wizardWithService, underALatin1LocaleEachFolderIsWrittenAsItIsOnDisk) {
    latin1Locale locale;
    ASSERT_EQ(locale.problem(), "");
    struct iniCase {
        const char* name;
        const char* start;
        std::string station;
    };
    const iniCase cases[] = {
        {"read byte for byte", "", "recordings/st\xC3\xA4tion"},
        {"after a byte-order mark", "\xEF\xBB\xBF", "recordings/st\xC3\xA4tion-2"},
    };
    for (const iniCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : channelNames) {
            root.makeDirectories(c.station + "/" + name);
        }
        root.write("etc/logger.ini",
                   c.start + ("[storage paths]\nLocalPath=" + root / c.station + "\n"));
        ::unlink(configurationFile(root).c_str());
        auto wizard = latin1Child.start(root.path(), locale.variables());
        ASSERT_EQ(wizard->exitCode(std::chrono::seconds(120)), 0)
            << wizard->output() << wizard->errors();

        // The file holds each folder's bytes, as UTF-8 text; the minutes typed for the second row.
        std::vector<std::string> sorted = channelNames;
        std::sort(sorted.begin(), sorted.end());
        const std::string written = scratchRoot::readAll(configurationFile(root));
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            SCOPED_TRACE(sorted[i]);
            EXPECT_NE(written.find(monitorLine(sorted[i], root / (c.station + "/" + sorted[i]),
                                               i == 1 ? "15" : "60")),
                      std::string::npos)
                << written;
        }
        EXPECT_EQ(written.find("dir=\"" + root / c.station + "\""), std::string::npos)
            << "the root's tick was cleared";

        auto service = startService();
        ASSERT_TRUE(waitUntilRunning()) << service->errors();
        for (const std::string& name : channelNames) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(noticesAudioIn(root / (c.station + "/" + name)));
        }
        kill(service->id(), SIGTERM);
        EXPECT_EQ(service->exitCode(), 0);
    }
}
