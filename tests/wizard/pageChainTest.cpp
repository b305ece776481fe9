// The wizard's pages in their chain: which page each button leads to, which page's check runs,
// and that leaving the wizard early writes nothing.

#include "wizard/qvConfigWizardApp.h"
#include "wizardTesting.h"

#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

class pageChain : public testing::Test {
protected:
    pageChain() { writeStation(root); }

    scratchRoot root;
    programFolder program;
};

const wxString emptyServer = "The server name can't be empty.";

} // namespace

TEST_F(pageChain, nextGoesThroughEveryPageAndTheFinalPageHasNoWayBack) {
    wizardDriver w;
    EXPECT_EQ(w.wizard()->GetTitle(), "OVN Quorvel configuration");
    EXPECT_FALSE(w.wizard()->IsModal());
    EXPECT_EQ(w.current(), w.greeting());
    EXPECT_FALSE(w.button(wxID_BACKWARD)->IsEnabled());

    w.next();
    EXPECT_EQ(w.current(), &w.mail()) << "the greeting asks nothing";
    EXPECT_TRUE(w.button(wxID_BACKWARD)->IsEnabled());
    w.fillMail("mail.example.org");
    w.next();
    EXPECT_EQ(w.current(), &w.dirs());
    w.next();
    EXPECT_EQ(w.current(), &w.saver());
    wxTEST_DIALOG(w.next(),
                  expectBox("Test not passed", "OK to continue without passing the email test?",
                            wxYES_NO, wxID_YES));
    EXPECT_EQ(w.current(), w.last());
    EXPECT_EQ(w.last()->GetPrev(), nullptr);
    EXPECT_FALSE(w.button(wxID_BACKWARD)->IsEnabled()) << "nothing can change after the commit";
    EXPECT_EQ(w.button(wxID_FORWARD)->GetLabel(), "&Finish");
    EXPECT_TRUE(exists(configurationFile(root)));

    w.next();
    EXPECT_TRUE(w.ended()) << "Finish closes the wizard";
}

TEST_F(pageChain, backNeverChecksAndNextChecksOnlyThePageBeingLeft) {
    wizardDriver w;
    w.next();
    // An empty server would stop a forward move, never a backward one.
    w.back();
    EXPECT_EQ(w.current(), w.greeting());
    w.next();
    wxTEST_DIALOG(w.next(), expectBox("Error", emptyServer));
    EXPECT_EQ(w.current(), &w.mail());

    w.fillMail("mail.example.org");
    w.next();
    w.next();
    ASSERT_EQ(w.current(), &w.saver());

    // Both earlier pages now hold entries their checks refuse.
    w.mail().serverText->SetValue("");
    w.dirs().setRoot("/recordings");
    w.dirs().setMinutes(0, "0");
    w.back();
    EXPECT_EQ(w.current(), &w.dirs());
    wxTEST_DIALOG(
        w.next(),
        expectBox("Error", "Invalid value \"0\" for maximum silence interval of line recordings."));
    EXPECT_EQ(w.current(), &w.dirs());
    w.dirs().setMinutes(0, "5");
    w.next();
    EXPECT_EQ(w.current(), &w.saver()) << "the mail page is not asked again";
}

TEST_F(pageChain, pagesKeepTheirEntriesWhileTheUserMovesBackAndForth) {
    scratchFolder recordings;
    recordings.makeDirectories("ch1");
    recordings.makeDirectories("ch2");
    wizardDriver w;
    w.next();
    w.fillMail("mail.example.org:587");
    w.mail().usernameText->SetValue("recorder");
    w.mail().passwordText->SetValue("s3cret");
    w.back();
    w.next();
    EXPECT_EQ(w.mail().serverText->GetValue(), "mail.example.org:587");
    EXPECT_EQ(w.mail().passwordText->GetValue(), "s3cret");

    w.next();
    w.dirs().setRoot(recordings.path());
    ASSERT_EQ(w.dirs().channels().size(), 3u);
    w.dirs().tick(0, false);
    w.dirs().setMinutes(2, "15");
    w.next();
    w.back();
    w.back();
    w.next();
    EXPECT_EQ(w.current(), &w.dirs());
    EXPECT_EQ(w.dirs().channels().size(), 3u);
    EXPECT_FALSE(w.dirs().channels().front().ticked);
    EXPECT_EQ(w.dirs().channels().back().minutes, "15");
    EXPECT_EQ(w.mail().usernameText->GetValue(), "recorder");
}

// Cancel on any page and the close box end the wizard without a question, without writing
// qv.xml and without starting the reload; also after a test e-mail has passed.
TEST_F(pageChain, cancelAndTheCloseBoxEndTheWizardAndWriteNothing) {
    struct leaving {
        const char* name;
        int pagesForward;
        bool closeBox;
    };
    const leaving ways[] = {
        {"Cancel on the greeting", 0, false},        {"Cancel on the mail settings", 1, false},
        {"Cancel on the directories", 2, false},     {"Cancel on the saver page", 3, false},
        {"close box on the mail settings", 1, true}, {"close box on the saver page", 3, true}};
    for (const leaving& way : ways) {
        SCOPED_TRACE(way.name);
        wizardDriver w;
        for (int i = 0; i < way.pagesForward; ++i) {
            if (w.current() == &w.mail()) {
                w.fillMail("mail.example.org");
            }
            w.next();
        }
        if (w.current() == &w.saver()) {
            w.saver().testPassed = true;
        }
        if (way.closeBox) {
            w.closeBox();
        } else {
            w.cancel();
        }
        EXPECT_TRUE(w.ended());
        EXPECT_FALSE(exists(configurationFile(root)));
        EXPECT_TRUE(program.scCalls().empty());
    }
}

// The program's own run: OnInit opens the wizard without running it modally, and the event loop
// ends with exit code 0 when the wizard closes, here by a real click on Cancel.
TEST_F(pageChain, theProgramRunsTheWizardUntilItClosesAndEndsWithZero) {
    ASSERT_TRUE(wxGetApp().OnInit());
    ASSERT_EQ(wxTopLevelWindows.GetCount(), 1u);
    auto* wizard = dynamic_cast<qvConfigWizard*>(wxTopLevelWindows.GetFirst()->GetData());
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->IsShown());
    EXPECT_FALSE(wizard->IsModal());
    EXPECT_EQ(wizard->GetCurrentPage(), wizard->getFirstPage());

    // Should the click be lost, the run still ends, with a failure.
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        ADD_FAILURE() << "the wizard did not close";
        for (wxWindow* window : wxTopLevelWindows) {
            window->Destroy();
        }
    });
    giveUp.StartOnce(20000);
    wxGetApp().CallAfter([wizard] {
        guiTest::pumpUntil([wizard] { return wizard->IsShownOnScreen(); });
        wxWindow* cancel = wizard->FindWindow(wxID_CANCEL);
        wxUIActionSimulator mouse;
        mouse.MouseMove(cancel->GetScreenRect().GetPosition() + wxPoint(8, 8));
        mouse.MouseClick();
    });
    EXPECT_EQ(wxGetApp().OnRun(), 0);
    EXPECT_FALSE(exists(configurationFile(root)));
}
