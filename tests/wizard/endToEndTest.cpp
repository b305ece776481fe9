// The wizard's commit against the real qv_service running in the same QV_ROOT: the reload command
// reaches the service, which reloads and watches the directories the wizard wrote.

#include "tests/fixtures/guiServiceFixture.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/testMailers.h"
#include "wizardTesting.h"

#include <csignal>

namespace {

class wizardWithService : public guiServiceFixture {};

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
