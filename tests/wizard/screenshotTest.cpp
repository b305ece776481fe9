// Every page of the wizard as the user sees it at the default font: nothing clipped, nothing on
// top of something else, the picture beside each page; the boxes really open. The pictures are
// written as PNG files, into QV_SCREENSHOT_DIR when it is set (scripts/wizard_screenshots.sh), else
// into a scratch folder.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/progressDialogs.h"
#include "tests/fixtures/screenWindows.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/testMailers.h"
#include "wizard/qvConfigWizardApp.h"
#include "wizardTesting.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace {

std::string describe(wxWindow* window) {
    wxString label = window->GetLabel();
    return std::string(typeid(*window).name()) + " \"" + label.utf8_string() + "\"";
}

// What is wrong with the layout below a window: a text, check box or button smaller than its
// text needs, a control reaching out of its parent, two controls on top of each other.
void findLayoutProblems(wxWindow* parent, std::vector<std::string>& problems) {
    wxSize room = parent->GetClientSize();
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(parent)) {
        room = scrolled->GetVirtualSize();
    }
    std::vector<wxWindow*> shown;
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsShown() && !child->IsTopLevel()) {
            shown.push_back(child);
        }
    }
    for (wxWindow* child : shown) {
        wxRect area = child->GetRect();
        bool holdsText = dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                         dynamic_cast<wxButton*>(child);
        wxSize needed = child->GetBestSize();
        if (holdsText && (area.width < needed.x || area.height < needed.y)) {
            problems.push_back("clipped: " + describe(child));
        }
        // A field the user cannot type in must show its whole text, at least as its tooltip.
        auto* field = dynamic_cast<wxTextCtrl*>(child);
        wxString toolTip = field ? field->GetToolTipText() : wxString();
        toolTip.Replace("\n", "");
        if (field && !field->IsEditable() && toolTip != field->GetValue() &&
            field->GetTextExtent(field->GetValue()).x > field->GetClientSize().x) {
            problems.push_back("text cut off: " + field->GetValue().utf8_string());
        }
        if (!wxRect(room).Contains(area)) {
            problems.push_back("outside its parent: " + describe(child));
        }
        // A list's columns must fit the width it is shown in, its scroll bar beside them.
        if (auto* list = dynamic_cast<wxDataViewCtrl*>(child)) {
            int columns = 0;
            std::string widths;
            for (unsigned c = 0; c < list->GetColumnCount(); ++c) {
                columns += list->GetColumn(c)->GetWidth();
                widths += " " + std::to_string(list->GetColumn(c)->GetWidth());
            }
            if (columns > list->GetClientSize().x) {
                problems.push_back("columns cut off at the right: " + describe(child) + widths +
                                   " in " + std::to_string(list->GetClientSize().x));
            }
        }
        // Rows that cannot be scrolled sideways must fit the width they are shown in.
        auto* rows = dynamic_cast<wxScrolledWindow*>(child);
        int stepX = 0;
        int stepY = 0;
        if (rows) {
            rows->GetScrollPixelsPerUnit(&stepX, &stepY);
        }
        if (rows && stepX == 0 && rows->GetClientSize().x < rows->GetVirtualSize().x) {
            problems.push_back("rows cut off at the right: " + describe(child));
        }
        for (wxWindow* other : shown) {
            if (other < child && other->GetRect().Intersects(area)) {
                problems.push_back("overlapping: " + describe(child) + " and " + describe(other));
            }
        }
        findLayoutProblems(child, problems);
    }
}

class wizardScreens : public testing::Test {
protected:
    wizardScreens() : folder(guiTest::screenshotFolder(scratch.path())) {}

    // Checks the page on show and the picture beside it, then photographs the wizard.
    void shoot(wizardDriver& w, const std::string& name) {
        SCOPED_TRACE(name);
        wxWizard* wizard = w.wizard();
        guiTest::pumpUntil([&] { return wizard->IsShownOnScreen(); });
        std::vector<std::string> problems;
        findLayoutProblems(wizard, problems);
        EXPECT_EQ(problems, std::vector<std::string>());
        EXPECT_TRUE(workArea().Contains(wizard->GetScreenRect()))
            << "the wizard at " << wizard->GetPosition().x << "," << wizard->GetPosition().y
            << " is " << wizard->GetSize().x << "x" << wizard->GetSize().y << " on a screen of "
            << workArea().width << "x" << workArea().height;

        wxStaticBitmap* picture = nullptr;
        for (wxWindow* child : wizard->GetChildren()) {
            picture = picture ? picture : dynamic_cast<wxStaticBitmap*>(child);
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(164, 313));
        EXPECT_LE(picture->GetRect().GetRight(), w.current()->GetRect().GetLeft())
            << "the picture stands beside the page";

        std::string png = pictureFile(name);
        ASSERT_TRUE(guiTest::saveScreenshot(*wizard, png));
        EXPECT_EQ(wxImage(png, wxBITMAP_TYPE_PNG).GetSize(), wizard->GetSize());
    }

    // Lets the next message box really open, photographs it over the wizard, and confirms it.
    void shootNextBox(wizardDriver& w, const std::string& name, const wxString& message) {
        guiTest::driveNextModal<wxMessageDialog>([this, &w, name, message](wxMessageDialog& box) {
            EXPECT_EQ(box.GetMessage(), message);
            guiTest::pumpEvents();
            EXPECT_TRUE(guiTest::saveScreenshot(*w.wizard(), pictureFile(name)));
            guiTest::answerMessageBox(box, wxID_OK);
        });
    }

    static wxRect workArea() { return wxDisplay(0u).GetClientArea(); }

    // Where a picture goes: named after the screen where it is not the usual one.
    std::string pictureFile(const std::string& name) const {
        const wxSize screen = wxDisplay(0u).GetGeometry().GetSize();
        const std::string size = std::to_string(screen.x) + "x" + std::to_string(screen.y);
        return folder + "/" + (size == "1280x1024" ? "" : size + "-") + name + ".png";
    }

    // A wizard on its directories page, over a station of these channels named by logger.ini.
    std::unique_ptr<wizardDriver> directoriesOf(const std::string& station,
                                                const std::vector<std::string>& channels) {
        for (const std::string& channel : channels) {
            root.makeDirectories("recordings/" + station + "/" + channel);
        }
        root.write("etc/logger.ini",
                   "[storage paths]\nLocalPath=" + root / ("recordings/" + station) + "\n");
        auto w = std::make_unique<wizardDriver>();
        w->goToDirectories();
        return w;
    }

    scratchRoot root;
    programFolder program;
    scratchFolder scratch;
    std::string folder;
};

} // namespace

TEST_F(wizardScreens, everyPageShowsWholeBesideThePicture) {
    for (const char* channel : {"studio-1", "studio-2", "news desk", "20240101-archive"}) {
        root.makeDirectories(std::string("recordings/station/") + channel);
    }
    root.write("etc/logger.ini",
               "[storage paths]\nLocalPath=" + root / "recordings/station" + "\n");
    smtpTestServerOptions refusing;
    refusing.refuseConnections = 1;
    smtpTestServer server(refusing);

    wizardDriver w;
    shoot(w, "1-greeting");
    w.next();
    w.fillMail("mail.example.org:65535", "ops@example.org;desk@example.org");
    w.mail().usernameText->SetValue("recorder");
    w.mail().passwordText->SetValue("s3cret");
    shoot(w, "2-mail-settings");
    shootNextBox(w, "3-mail-settings-error", "The port 65535 is invalid.");
    w.next();
    ASSERT_EQ(w.current(), &w.mail());

    w.mail().usernameText->SetValue("");
    w.mail().serverText->SetValue(hostAndPort(server));
    w.next();
    shoot(w, "4-directories");
    w.next();
    shoot(w, "5-saver");
    shootNextBox(w, "6-saver-mail-error",
                 "SMTP (" + urlOf(server) + ") failed: Weird server reply\n");
    shootNextBox(w, "6b-saver-each-address",
                 "The test email went to each address as follows:\nops@example.org: not "
                 "sent\ndesk@example.org: sent\nPress Back twice to change the email "
                 "configuration, or proceed at your own risk.");
    w.testEmail();
    ASSERT_TRUE(w.saver().failureNotice->IsShown());
    shoot(w, "7-saver-failure-notice");
    wxTEST_DIALOG(w.next(),
                  expectBox("Test not passed", "OK to continue without passing the email test?",
                            wxYES_NO, wxID_YES));
    shoot(w, "8-final");
}

// A station of many channels, and one of 5000: every channel has its row, the rows scroll inside
// the page, which keeps its size.
TEST_F(wizardScreens, manyChannelsScrollInsideThePage) {
    struct manyCase {
        int channels;
        const char* picture;
    };
    for (const manyCase& c : {manyCase{40, "9-directories-many-channels"},
                              manyCase{5000, "15-directories-5000-channels"}}) {
        SCOPED_TRACE(c.channels);
        std::vector<std::string> channels;
        for (int i = 1; i <= c.channels; ++i) {
            channels.push_back("channel-" + std::to_string(10000 + i));
        }
        std::unique_ptr<wizardDriver> w =
            directoriesOf("station-" + std::to_string(c.channels), channels);
        ASSERT_EQ(w->dirs().channels().size(), static_cast<std::size_t>(c.channels) + 1);
        shoot(*w, c.picture);
        EXPECT_LE(w->wizard()->GetSize().GetHeight(), 600);
    }
}

// A root chosen once the wizard is shown, with a longer path than the wizard was sized for: the
// wizard grows, so that every row's minutes can still be seen and changed.
TEST_F(wizardScreens, aLongerRootChosenLaterShowsWhole) {
    const std::string chosen = root / "recordings/station-of-the-municipal-sound-archive";
    for (const char* channel : {"studio-1", "studio-2"}) {
        root.makeDirectories("recordings/station-of-the-municipal-sound-archive/" +
                             std::string(channel));
    }
    wizardDriver w;
    w.goToDirectories();
    ASSERT_TRUE(w.dirs().channels().empty());
    w.chooseRoot(chosen);
    ASSERT_EQ(w.dirs().channels().size(), 3u);
    shoot(w, "10-directories-chosen-later");
}

// Long folder names: a channel of 200 characters, also under a root of 130. The wizard stays
// within the screen's work area and every minutes field in sight; a label too long for its place
// gives up its middle and has the whole path as tooltip.
TEST_F(wizardScreens, longFolderNamesKeepEveryMinutesFieldInSight) {
    const std::string channel = "studio-" + std::string(193, 'c');
    const std::string longRoot = "archive-" + std::string(122, 'r');
    for (const std::string& station : {std::string("station"), longRoot}) {
        SCOPED_TRACE(station.size());
        std::unique_ptr<wizardDriver> driver = directoriesOf(station, {channel, "ch1"});
        wizardDriver& w = *driver;
        ASSERT_EQ(w.dirs().channels().size(), 3u);
        shoot(w, station == "station" ? "11-directories-200-character-channel"
                                      : "12-directories-130-character-root");

        wxDataViewCtrl* list = w.dirs().channelView;
        EXPECT_EQ(list->GetColumn(channelList::labelColumn)->GetRenderer()->GetEllipsizeMode(),
                  wxELLIPSIZE_MIDDLE);
        // Rows: the root, ch1, the long channel. The root's row is cut where the screen is
        // narrow.
        const std::vector<channelRow>& rows = w.dirs().channels();
        EXPECT_TRUE(w.dirs().rowToolTip(0).empty() ||
                    w.dirs().rowToolTip(0).utf8_string() == rows[0].dir);
        EXPECT_EQ(w.dirs().rowToolTip(1), "");
        EXPECT_EQ(w.dirs().rowToolTip(2).utf8_string(), rows[2].dir);
    }
}

// While a server holds the test e-mail, a progress dialog names the address and offers Cancel.
TEST_F(wizardScreens, theTestEmailShowsItsProgress) {
    smtpTestServerOptions silent;
    silent.silent = smtpTestServerOptions::silentAtGreeting;
    smtpTestServer server(silent);
    wizardDriver w;
    w.goToSaver(hostAndPort(server));
    // The toolkit paints on its frame clock: the picture is taken a few frames after the dialog
    // is on the screen.
    std::chrono::steady_clock::time_point onScreen;
    std::unique_ptr<guiTest::whenReady> thenShoot;
    guiTest::whenReady held(
        [&] {
            wxGenericProgressDialog* progress = guiTest::shownProgressDialog();
            return server.count("connect") == 1 && progress && progress->IsShownOnScreen();
        },
        [&] {
            onScreen = std::chrono::steady_clock::now();
            thenShoot = std::make_unique<guiTest::whenReady>(
                [&] {
                    return std::chrono::steady_clock::now() - onScreen >
                           std::chrono::milliseconds(250);
                },
                [&] {
                    wxGenericProgressDialog* progress = guiTest::shownProgressDialog();
                    std::vector<std::string> problems;
                    findLayoutProblems(progress, problems);
                    EXPECT_EQ(problems, std::vector<std::string>());
                    EXPECT_TRUE(guiTest::saveScreenshot(
                        w.wizard()->GetScreenRect().Union(progress->GetScreenRect()),
                        pictureFile("5b-saver-test-email-progress")));
                    guiTest::cancelProgress();
                });
        });
    w.testEmail();
    EXPECT_TRUE(w.saver().failureNotice->IsShown());
}

// A folder whose name is not valid UTF-8 shows its row unticked and disabled, also one whose
// bytes the C library would decode (U+110000, a five-byte form), each byte of them as U+FFFD.
TEST_F(wizardScreens, aFolderWhoseNameIsNoValidTextShowsDisabled) {
    std::unique_ptr<wizardDriver> w = directoriesOf(
        "station", {"caf\xE9", "ch1", "ch\xF4\x90\x80\x80", "ch\xF8\x88\x80\x80\x80"});
    ASSERT_EQ(w->dirs().channels().size(), 5u);
    shoot(*w, "13-directories-name-not-utf8");
}

// A root named by logger.ini in the recorder's 8-bit code page: its rows, greyed, and the page's
// words on them.
TEST_F(wizardScreens, aRootWhoseNameIsNoValidTextShowsDisabled) {
    std::unique_ptr<wizardDriver> w = directoriesOf("caf\xE9root", {"ch1", "ch2"});
    ASSERT_EQ(w->dirs().channels().size(), 3u);
    ASSERT_TRUE(w->dirs().unnameableNotice->IsShown());
    shoot(*w, "14-directories-root-not-utf8");
}

// Pointing at a row shows what it cannot show itself: the whole path of a label cut short, and why
// a greyed row is greyed. The tooltip's lines fit the screen, as GTK shows them.
TEST_F(wizardScreens, pointingAtARowShowsItsTooltipWithinTheScreen) {
    const std::string channel = "studio-" + std::string(193, 'c');
    std::unique_ptr<wizardDriver> w = directoriesOf("station", {channel, "ch1", "caf\xE9"});
    directoriesPage& page = w->dirs();
    ASSERT_EQ(page.channels().size(), 4u); // the root, "caf\xE9", ch1, the long channel
    guiTest::pumpUntil([&] { return page.channelView->IsShownOnScreen(); });
    struct pointCase {
        std::size_t row;
        const char* picture;
    };
    for (const pointCase& c : {pointCase{3, "16-directories-long-path-tooltip"},
                               pointCase{1, "17-directories-greyed-row-tooltip"}}) {
        SCOPED_TRACE(c.picture);
        // The pointer comes to rest on the row's label, as a hand moves it there.
        wxUIActionSimulator mouse;
        const wxPoint label =
            guiTest::cellOnScreen(*page.channelView, c.row, channelList::labelColumn);
        mouse.MouseMove(label - wxPoint(2, 0));
        guiTest::pumpEvents();
        mouse.MouseMove(label);
        const wxString whole = page.rowToolTip(c.row);
        ASSERT_FALSE(whole.empty());
        EXPECT_TRUE(guiTest::pumpUntil([&] {
            wxString shown = page.channelView->GetToolTipText();
            return shown.Replace("\n", "") > 0 && shown == whole;
        })) << page.channelView->GetToolTipText();
        ASSERT_TRUE(guiTest::pumpUntil([] { return !guiTest::shownToolTip().IsEmpty(); }));
        const wxRect toolTip = guiTest::shownToolTip();
        EXPECT_TRUE(workArea().Contains(toolTip))
            << "the tooltip is " << toolTip.width << " pixels wide at " << toolTip.x;
        EXPECT_TRUE(guiTest::saveScreenshot(w->wizard()->GetScreenRect().Union(toolTip),
                                            pictureFile(c.picture)));
        mouse.MouseMove(w->wizard()->GetScreenRect().GetBottomRight() + wxPoint(20, 20));
        EXPECT_TRUE(guiTest::pumpUntil([] { return guiTest::shownToolTip().IsEmpty(); }));
    }
}

// Without a folder to list, the page says where it looked and what it did not find.
TEST_F(wizardScreens, aPageWithoutFoldersSaysWhy) {
    struct emptyCase {
        const char* loggerIni; // nullptr: none
        const char* picture;
    };
    for (const emptyCase& c :
         {emptyCase{nullptr, "18-directories-no-logger-ini"},
          emptyCase{"[storage paths]\nRemotePath=/srv/rec\n", "18b-directories-no-local-path"}}) {
        SCOPED_TRACE(c.picture);
        ::unlink((root / "etc/logger.ini").c_str());
        if (c.loggerIni != nullptr) {
            root.write("etc/logger.ini", c.loggerIni);
        }
        wizardDriver w;
        w.goToDirectories();
        ASSERT_TRUE(w.dirs().emptyNotice->IsShown());
        shoot(w, c.picture);
    }
}

// The selected row's note stands below the list, where the keyboard reaches it: why a greyed row
// is greyed, and what the marks of a tab and a line feed in a name stand for.
TEST_F(wizardScreens, theSelectedRowsNoteStandsBelowTheList) {
    std::unique_ptr<wizardDriver> w =
        directoriesOf("station", {"caf\xE9", "ch1", "news\tdesk", "line\nfeed"});
    directoriesPage& page = w->dirs();
    ASSERT_EQ(page.channels().size(), 5u); // the root, "caf\xE9", ch1, "line\nfeed", "news\tdesk"
    guiTest::pumpUntil([&] { return page.channelView->IsShownOnScreen(); });
    struct selectCase {
        unsigned row;
        const char* picture;
    };
    for (const selectCase& c : {selectCase{1, "19-directories-greyed-row-selected"},
                                selectCase{3, "20-directories-line-feed-in-a-name"},
                                selectCase{4, "20b-directories-tab-in-a-name"}}) {
        SCOPED_TRACE(c.picture);
        w->selectRowWithKeys(c.row);
        // The list tells the page of its new selection as it handles its events.
        ASSERT_TRUE(guiTest::pumpUntil([&] { return !page.rowNote->GetLabel().empty(); }));
        shoot(*w, c.picture);
    }
}

// The boxes that refuse: a schema that describes nothing before the first page, a commit whose
// schema would leave the password in plain text, and a program in a folder whose path is not
// UTF-8; and the page of folders after an invalid value, its cell focused again.
TEST_F(wizardScreens, whatRefusesSaysWhyInItsBox) {
    auto shootBox = [this](const char* picture) {
        guiTest::driveNextModal<wxMessageDialog>([this, picture](wxMessageDialog& box) {
            ASSERT_TRUE(guiTest::pumpUntil([&] { return windowShown("Error"); }));
            EXPECT_TRUE(guiTest::saveScreenshot(windowArea("Error"), pictureFile(picture)));
            guiTest::answerMessageBox(box, wxID_OK);
        });
    };
    {
        programFolder nothing(programFolder::schemaDescribingNothing);
        shootBox("21-start-schema-describes-nothing");
        EXPECT_TRUE(wxGetApp().OnInit());
    }

    root.makeDirectories("recordings/station/ch1");
    root.write("etc/logger.ini",
               "[storage paths]\nLocalPath=" + root / "recordings/station" + "\n");
    {
        programFolder nothing(programFolder::schemaDescribingNothing);
        wizardDriver w;
        w.goToSaver();
        w.mail().passwordText->SetValue("s3cret");
        guiTest::driveNextModal<wxMessageDialog>(
            [](wxMessageDialog& box) { guiTest::answerMessageBox(box, wxID_YES); });
        shootNextBox(w, "22-saver-password-not-enciphered",
                     "The schema file " + nothing.schemaPath() +
                         " does not have the SMTP password enciphered: it would be stored in "
                         "plain text, so the configuration was not saved.");
        w.next();
        EXPECT_EQ(w.current(), &w.saver());
    }

    {
        wizardDriver w;
        w.goToDirectories();
        w.typeMinutes(1, "0");
        shootNextBox(w, "23-directories-invalid-minutes",
                     "Invalid value \"0\" for maximum silence interval of line ch1.");
        w.next();
        ASSERT_TRUE(
            guiTest::pumpUntil([&] { return wxWindow::FindFocus() == w.dirs().channelView; }));
        shoot(w, "23b-directories-invalid-minutes-focused-again");
    }

    scratchFolder elsewhere;
    elsewhere.makeDirectories("caf\xE9");
    std::filesystem::copy_file(QV_WIZARD_PROGRAM, elsewhere / "caf\xE9/qv_configuration_wizard");
    childProcess program({elsewhere / "caf\xE9/qv_configuration_wizard"}, root.path());
    ASSERT_TRUE(waitFor([] { return windowShown("Error"); })) << program.errors();
    EXPECT_TRUE(
        guiTest::saveScreenshot(windowArea("Error"), pictureFile("24-start-folder-not-utf8")));
    pressKeysOn("Error", {{WXK_ESCAPE, wxMOD_NONE}});
    EXPECT_EQ(program.exitCode(), 1);
}
