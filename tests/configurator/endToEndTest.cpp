// The editor program's OK against the real qv_service running in the same QV_ROOT: the reload
// command reaches the service, which reloads and watches the directory the user chose.

#include "configuratorTesting.h"
#include "tests/fixtures/guiServiceFixture.h"

#include <csignal>

namespace {

class editorWithService : public guiServiceFixture {};

// The editor's helpers inside the service's test.
class editorSession : public configuratorDriver {
    void TestBody() override {}
};

} // namespace

TEST_F(editorWithService, okMakesTheRunningServiceReloadAndWatchTheChosenDirectory) {
    // The editor as installed: the real schema and the real sc beside it.
    programDirectoryAs installed(QV_BIN_DIR);
    root.write("recordings/old/.keep");
    root.write("recordings/new/.keep");
    root.write("etc/Quorvel/qv.xml", mailConfiguration("recipient=\"ops@example.org\" "
                                                       "sender=\"qv@example.org\" "
                                                       "server=\"mail.example.org\"",
                                                       root / "recordings/old"));
    auto service = startService();
    ASSERT_TRUE(waitUntilRunning()) << service->errors();

    int exitCode = -1;
    {
        editorSession editor;
        editor.whenEditing([&] {
            ASSERT_TRUE(editor.select("Studio A"));
            editor.type("Directory", root / "recordings/new");
            guiTest::click(editor.button("OK"));
        });
        exitCode = editor.run();
    }
    EXPECT_EQ(exitCode, 0);

    // sc runs on its own; its end is noticed only while events are pumped.
    ASSERT_TRUE(guiTest::pumpUntil([&] { return hasEvent(reloading); })) << service->errors();
    EXPECT_TRUE(noticesAudioIn(root / "recordings/new"));
    EXPECT_TRUE(reportsState(serviceState::running));
    kill(service->id(), SIGTERM);
    EXPECT_EQ(service->exitCode(), 0);
}
