// "Send a test e-mail" pressed while the pointer rests on it, by a hand and by a screen reader: the
// box of a failed test stands free of the button's tooltip. The pictures are written as PNG files
// into QV_SCREENSHOT_DIR when it is set (scripts/editor_screenshots.sh), else into a scratch
// folder.

#include "tests/configurator/configuratorTesting.h"
#include "tests/fixtures/accessibilityBus.h"
#include "tests/fixtures/screenWindows.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/testMailers.h"

#include <wx/uiaction.h>

namespace {

class testEmailPress : public configuratorFixture {
protected:
    void SetUp() override { SKIP_WITHOUT_ACCESSIBILITY_BUS(); }
};

// The pointer comes to rest on the middle of the window, as a hand moves it there.
void restPointerOn(wxWindow* window) {
    wxUIActionSimulator hand;
    const wxPoint middle = window->GetScreenRect().GetTopLeft() + window->GetSize() / 2;
    hand.MouseMove(middle - wxPoint(3, 0));
    guiTest::pumpEvents();
    hand.MouseMove(middle);
}

} // namespace

TEST_F(testEmailPress, theBoxOfAFailedTestIsNotCoveredByTheButtonsTooltip) {
    struct pressCase {
        const char* by;
        std::function<void(wxButton* send)> press;
    };
    const pressCase cases[] = {
        {"click", [](wxButton*) { wxUIActionSimulator().MouseClick(); }},
        {"screen-reader",
         [](wxButton* send) { pressAccessibleButton(send->GetLabelText().utf8_string()); }},
    };
    const std::string folder = guiTest::screenshotFolder(root.path());
    for (const pressCase& c : cases) {
        SCOPED_TRACE(c.by);
        // Nothing listens on the server's port any more: the test fails at once.
        smtpTestServer server;
        server.stop();
        writeConfiguration(
            mailConfiguration("recipient=\"ops@example.org\" sender=\"qv@example.org\" server=\"" +
                              std::string(smtpTestServer::host()) + "\" port=\"" +
                              std::to_string(server.port()) + "\""));
        whenEditing([&] {
            ASSERT_TRUE(select("Quorvel service"));
            wxButton* send = button("Send a test e-mail");
            const wxString tip = send->GetToolTipText();
            ASSERT_FALSE(tip.empty());
            ASSERT_TRUE(guiTest::pumpUntil([&] { return send->IsShownOnScreen(); }));
            restPointerOn(send);
            ASSERT_TRUE(guiTest::pumpUntil([] { return !guiTest::shownToolTip().IsEmpty(); }));
            bool answered = false;
            guiTest::driveNextModal<wxMessageDialog>([&](wxMessageDialog& box) {
                EXPECT_EQ(box.GetMessage(), transferFailure(urlOf(server), CURLE_COULDNT_CONNECT));
                wxRect area;
                ASSERT_TRUE(guiTest::pumpUntil(
                    [&] { return !(area = windowArea("Mail error")).IsEmpty(); }));
                const wxRect shownTip = guiTest::shownToolTip();
                EXPECT_TRUE(shownTip.IsEmpty())
                    << "a tooltip of " << shownTip.width << "x" << shownTip.height << " at "
                    << shownTip.x << "," << shownTip.y;
                EXPECT_TRUE(guiTest::saveScreenshot(dialog->GetScreenRect().Union(area),
                                                    folder + "/configurator-mail-error-after-" +
                                                        c.by + ".png"));
                guiTest::answerMessageBox(box, wxID_OK);
                answered = true;
            });
            c.press(send);
            ASSERT_TRUE(guiTest::pumpUntil([&] { return answered; }));
            // The button has its tooltip back.
            EXPECT_EQ(send->GetToolTipText(), tip);
            guiTest::click(button("Cancel"));
        });
        EXPECT_EQ(run(), 0);
    }
}
