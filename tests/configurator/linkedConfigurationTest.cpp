// A qv.xml that is a symbolic link to a file managed elsewhere: the editor saves into that file,
// which keeps its mode and owner, and the link stays.

#include "configuratorTesting.h"
#include "tests/fixtures/managedFile.h"
#include "tests/fixtures/writeDenied.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string configured =
    mailConfiguration("recipient=\"ops@example.org\" sender=\"qv@example.org\" "
                      "server=\"mail.example.org\"");

} // namespace

TEST_F(configuratorFixture, okSavesIntoTheFileALinkedConfigurationLeadsTo) {
    root.write("srv/managed/qv.xml", configured);
    managedFile managed(root / "srv/managed/qv.xml");
    root.makeDirectories("etc/Quorvel");
    fs::create_symlink("../../srv/managed/qv.xml", configurationPath());

    whenEditing([&] {
        ASSERT_TRUE(select("Quorvel service"));
        type("SMTP server", "relay.example.org");
        guiTest::click(button("OK"));
    });
    EXPECT_EQ(run(), 0);

    EXPECT_EQ(fs::read_symlink(configurationPath()), "../../srv/managed/qv.xml");
    EXPECT_EQ(scratchRoot::readAll(managed.path()),
              mailConfiguration("recipient=\"ops@example.org\" sender=\"qv@example.org\" "
                                "server=\"relay.example.org\""));
    managed.expectKept();
    EXPECT_TRUE(guiTest::pumpUntil([&] { return !program.scCalls().empty(); }));
}

// Whether the user may save is decided by the folder of the file the link leads to, and the
// warning names that folder.
TEST_F(configuratorFixture, theWarningBeforeEditingNamesTheFolderTheLinkLeadsTo) {
    root.write("srv/managed/qv.xml", configured);
    root.makeDirectories("etc/Quorvel");
    fs::create_symlink(root / "srv/managed/qv.xml", configurationPath());
    ::chmod(root.path().c_str(), 0755);
    ::chmod((root / "srv").c_str(), 0755);
    writeDenied denied(root / "srv/managed");
    whenEditing([&] { guiTest::click(button("Cancel")); });
    int exitCode = -1;
    wxTEST_DIALOG(
        exitCode = run(),
        expectBox("Warning", "You may not change the configuration file " + configurationPath() +
                                 ": there is no permission to write in the folder " +
                                 fs::canonical(root / "srv/managed").string() +
                                 " (Permission denied).\nYou can look through the configuration "
                                 "and send test e-mails, but your changes cannot be saved. To "
                                 "change it, start the editor as a user who may write in that "
                                 "folder."));
    EXPECT_EQ(exitCode, 0);
}
