// The editor program's own boxes as the user sees them: each really opens and is photographed.
// The pictures are written as PNG files into QV_SCREENSHOT_DIR when it is set
// (scripts/editor_screenshots.sh), else into a scratch folder.

#include "configuratorTesting.h"
#include "tests/fixtures/saveFaults.h"
#include "tests/fixtures/screenWindows.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/writeDenied.h"

#include <wx/display.h>
#include <wx/image.h>

namespace {

class configuratorScreens : public configuratorFixture {
protected:
    configuratorScreens() : folder(guiTest::screenshotFolder(scratch.path())) {}

    // Lets the next message box really open, photographs it where it stands on the screen, and
    // confirms it. The box must lie whole on the screen. `shown` runs first, once it is open.
    void shootNextBox(
        const std::string& name, const std::string& caption, std::function<void()> shown = [] {}) {
        guiTest::driveNextModal<wxMessageDialog>(
            [this, name, caption, shown](wxMessageDialog& box) {
                shown();
                wxRect area;
                ASSERT_TRUE(
                    guiTest::pumpUntil([&] { return !(area = windowArea(caption)).IsEmpty(); }));
                EXPECT_TRUE(wxDisplay(0u).GetGeometry().Contains(area)) << caption;
                std::string png = folder + "/" + name + ".png";
                ASSERT_TRUE(guiTest::saveScreenshot(area, png));
                EXPECT_EQ(wxImage(png, wxBITMAP_TYPE_PNG).GetSize(), area.GetSize());
                guiTest::answerMessageBox(box, wxID_OK);
            });
    }

    scratchFolder scratch;
    std::string folder;
};

const std::string configured =
    mailConfiguration("recipient=\"ops@example.org\" sender=\"qv@example.org\" "
                      "server=\"mail.example.org\"");

} // namespace

TEST_F(configuratorScreens, theLoadFailure) {
    root.makeDirectories("etc/Quorvel");
    shootNextBox("configurator-load-failure", "Error");
    EXPECT_EQ(run(), 1);
}

// A schema file beside the program that is not well-formed is named before the editor opens.
TEST_F(configuratorScreens, theSchemaFailure) {
    writeConfiguration(configured);
    programFolder damaged(programFolder::schemaDamaged);
    shootNextBox("configurator-schema-failure", "Error");
    EXPECT_EQ(run(), 1);
}

TEST_F(configuratorScreens, theWarningBeforeEditing) {
    writeConfiguration(configured);
    ::chmod(root.path().c_str(), 0755);
    auto denied = std::make_shared<writeDenied>(root / "etc/Quorvel");
    // The picture is kept as this test's own user.
    shootNextBox("configurator-may-not-write", "Warning", [&] { denied.reset(); });
    whenEditing([&] { guiTest::click(button("Cancel")); });
    EXPECT_EQ(run(), 0);
}

TEST_F(configuratorScreens, theSaveFailure) {
    writeConfiguration(configured);
    std::shared_ptr<void> denied;
    whenEditing([&] {
        ::chmod(root.path().c_str(), 0755);
        denied = std::make_shared<writeDenied>(root / "etc/Quorvel");
        guiTest::click(button("OK"));
    });
    shootNextBox("configurator-save-failure", "Error", [&] { denied.reset(); });
    whenEditing([&] { guiTest::click(button("Cancel")); });
    EXPECT_EQ(run(), 0);
}

TEST_F(configuratorScreens, theTestPassed) {
    smtpTestServer server;
    writeConfiguration(configured);
    whenEditing([&] {
        ASSERT_TRUE(select("Quorvel service"));
        type("SMTP server", smtpTestServer::host());
        type("SMTP port", std::to_string(server.port()));
        shootNextBox("configurator-test-passed", "Test passed");
        guiTest::click(button("Send a test e-mail"));
        guiTest::click(button("Cancel"));
    });
    EXPECT_EQ(run(), 0);
}
