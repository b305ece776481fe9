// Opens the editor on the schema file that ships with the programs, as the configuration editor
// will, and photographs its panels. scripts/editor_screenshots.sh keeps the pictures.

#include "editorTesting.h"
#include "support/gtk/gtkFunction.h"
#include "support/varSubst.h"
#include "tests/fixtures/scratchFolder.h"
#include "xmlconfig/editor/dataDistributionDialog.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

namespace {

const char* const fewMonitors = R"(<qv-config sysid="Station 4" recipient="ops@example.org"
    sender="quorvel@example.org" server="mail.example.org" port="25">
  <monitor name="Studio A" dir="/tmp" enable_monitoring="true" check_silence="true"
      silence_interval="60" check_writable="true" ok_reports="true" error_log="true"
      log_periodically="false" log_period="60" error_email="true" email_periodically="false"
      email_period="60">
    <weekday-restriction monday="true" tuesday="true" wednesday="true" thursday="true"
        friday="true" saturday="false" sunday="false"/>
    <time-restriction from_hour="8" from_minute="0" to_hour="18" to_minute="30"/>
  </monitor>
  <monitor name="Studio B" dir="/usr" enable_monitoring="true" check_silence="true"
      silence_interval="15" check_writable="true" error_log="true" error_email="false"/>
  <monitor dir="/var" enable_monitoring="false" check_silence="true" silence_interval="120"
      check_writable="true"/>
</qv-config>)";

class realSchemaFixture : public editorFixture {
protected:
    void SetUp() override {
        folder = guiTest::screenshotFolder(scratch.path());
        ASSERT_TRUE(schema.Load(QV_BIN_DIR "/qv-service-config-schema.xml"));
        openOn(fewMonitors);
    }

    // The editor over another configuration, in place of the one shown.
    void openOn(const char* configText) {
        if (dialog != nullptr) {
            dialog->Destroy();
            guiTest::pumpEvents();
        }
        ASSERT_TRUE(parseXml(config, configText));
        dialog = new xmlConfiguratorDialog(schema.GetRoot(), &config, nullptr, &host);
        dialog->Move(0, 0);
        dialog->Show();
        ASSERT_TRUE(guiTest::pumpUntil([&] { return dialog->IsShownOnScreen(); }));
        guiTest::pumpEvents();
    }

    void shoot(wxWindow& window, const std::string& name) {
        std::string png = folder + "/" + name + ".png";
        ASSERT_TRUE(guiTest::saveScreenshot(window, png)) << png;
        EXPECT_TRUE(wxImage(png, wxBITMAP_TYPE_PNG).IsOk()) << png;
    }

    scratchFolder scratch;
    std::string folder;
    std::map<std::string, std::string> variables{{"VERSION", "1.0.0.1"}};
    varSubstitutionMap host{&variables};
};

TEST_F(realSchemaFixture, rootMonitorInsertPanelsAndAValidationError) {
    EXPECT_EQ("Quorvel service configuration 1.0.0.1", dialog->GetTitle().utf8_string());
    EXPECT_EQ((std::vector<std::string>{"Studio A", "Studio B", "<unnamed directory>",
                                        "<Add a monitored directory>"}),
              childLabels(tree()->GetRootItem()));
    EXPECT_EQ((std::vector<std::string>{"Weekdays", "Time 08:00 to 18:30", "<Add a restriction>"}),
              childLabels(item("Studio A")));
    // The dialog fits in the screen's work area whatever it shows.
    wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_LE(dialog->GetSize().x, screen.width);
    EXPECT_LE(dialog->GetSize().y, screen.height);

    ASSERT_TRUE(select("Quorvel service"));
    EXPECT_EQ("text:Mail settings", panel().front());
    shoot(*dialog, "root-panel");
    ASSERT_TRUE(select("Studio A"));
    EXPECT_EQ("text:Monitored directory Studio A", panel().front());
    shoot(*dialog, "monitor-panel");
    ASSERT_TRUE(select("<Add a restriction>"));
    shoot(*dialog, "insert-panel");

    ASSERT_TRUE(select("Studio B"));
    control<xmlTextCtrl>("Silence interval (minutes)")->ChangeValue("0");
    std::string message;
    // The toolkit's message box is a native one: it is photographed over the dialog, centred on
    // it, and the Return key answers it.
    guiTest::driveNextModal<wxMessageDialog>([&](wxMessageDialog& box) {
        message = box.GetMessage().utf8_string();
        shoot(*dialog, "validation-error");
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
        guiTest::pumpEvents();
    });
    EXPECT_FALSE(select("Studio A"));
    EXPECT_EQ("The silence interval has to be a whole number of minutes, at least 1.", message);
    shoot(*dialog, "monitor-panel-after-error");
}

// On a laptop's screen as on a large one, OK and Cancel stand within the work area, and Tab takes
// the focus from the tree through every control of a monitor's panel, each scrolled into view,
// before it reaches OK. Where the screen holds the whole panel, nothing scrolls.
TEST_F(realSchemaFixture, tabReachesEveryPanelControlInViewBeforeOkWhateverTheScreen) {
    wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(area.Contains(dialog->GetScreenRect())) << area.height;
    // Nor can it be made higher than the area, which would push OK and Cancel under its edge
    // when a window manager adds a title bar.
    EXPECT_LT(dialog->GetMinSize().y, area.height);
    for (const char* name : {"OK", "Cancel"}) {
        EXPECT_TRUE(area.Contains(button(name)->GetScreenRect())) << name;
    }
    ASSERT_TRUE(select("Studio A"));
    guiTest::pumpEvents();
    wxWindow* panelArea = dialog->panelWindow();
    if (area.height >= 1024) {
        EXPECT_LE(panelArea->GetVirtualSize().y, panelArea->GetClientSize().y);
    }
    wxWindow* last = control<xmlTextCtrl>("E-mail period (minutes)");
    ASSERT_NE(nullptr, last);

    dialog->Raise();
    tree()->SetFocus();
    ASSERT_TRUE(guiTest::pumpUntil([&] { return wxWindow::FindFocus() == tree(); }));
    wxUIActionSimulator keys;
    std::vector<wxWindow*> reached;
    for (int presses = 0; presses < 100; ++presses) {
        wxWindow* before = wxWindow::FindFocus();
        keys.Char(WXK_TAB);
        wxWindow* focused = nullptr;
        ASSERT_TRUE(guiTest::pumpUntil([&] {
            focused = wxWindow::FindFocus();
            return focused != nullptr && focused != before;
        })) << "Tab moved nothing after "
            << reached.size() << " controls";
        if (focused == button("OK")) {
            // The panel stays where its last control was.
            shoot(*dialog, "monitor-panel-scrolled");
            break;
        }
        ASSERT_EQ(panelArea, focused->GetParent())
            << "Tab left the panel after " << reached.size() << " controls";
        EXPECT_TRUE(panelArea->GetClientRect().Contains(focused->GetRect()))
            << "control " << reached.size() << " is out of view";
        reached.push_back(focused);
    }
    EXPECT_NE(reached.end(), std::find(reached.begin(), reached.end(), last));
}

// A monitor replaced by a new one is labelled with the name it was made with, as its Name field
// shows it.
TEST_F(realSchemaFixture, aReplacedMonitorIsLabelledWithItsNewName) {
    ASSERT_TRUE(select("Studio B"));
    choose("Monitored directory");
    guiTest::click(button("Replace this item"));
    EXPECT_EQ((std::vector<std::string>{"Studio A", "New directory", "<unnamed directory>",
                                        "<Add a monitored directory>"}),
              childLabels(tree()->GetRootItem()));
    EXPECT_EQ("New directory", tree()->GetItemText(tree()->GetSelection()).utf8_string());
    EXPECT_EQ("New directory", control<xmlTextCtrl>("Name")->GetValue());
    shoot(*dialog, "monitor-replaced");
}

// A name with a line break shows on one line, in the tree and in the panel's heading, with a mark
// for the break; the other rows keep their height.
TEST_F(realSchemaFixture, aNameWithALineBreakStaysOnOneLine) {
    openOn(R"xml(<qv-config recipient="ops@example.org" sender="quorvel@example.org"
        server="mail.example.org">
        <monitor name="Studio A&#10;(backup)" dir="/tmp"/><monitor name="Studio B" dir="/usr"/>
      </qv-config>)xml");
    const std::string shown = wxString(L"Studio A\u21B5(backup)").utf8_string();
    EXPECT_EQ((std::vector<std::string>{shown, "Studio B", "<Add a monitored directory>"}),
              childLabels(tree()->GetRootItem()));
    wxRect plain;
    ASSERT_TRUE(tree()->GetBoundingRect(item("Studio B"), plain));
    EXPECT_LT(plain.height, 2 * tree()->GetCharHeight());
    ASSERT_TRUE(select(shown));
    EXPECT_EQ("text:Monitored directory " + shown, panel().front());
    EXPECT_EQ("Studio A\n(backup)", control<xmlTextCtrl>("Name")->GetValue().utf8_string());
    shoot(*dialog, "monitor-name-with-line-break");
}

// A folder chosen with the chooser and the Return key, as a user chooses one: a folder whose path
// the configuration can name fills the Directory field; for one it cannot name (a name that is not
// UTF-8 text, a folder below such a name, a name with a character an XML file cannot carry) the
// field keeps its value and a box says why.
TEST_F(realSchemaFixture, aFolderTheConfigurationCannotNameLeavesTheDirectoryFieldAndSaysWhy) {
    struct chooseCase {
        const char* name; // below the scratch folder
        const char* why;  // UTF-8; "@" stands for the scratch folder; empty: the field takes it
        const char* picture;
    };
    const chooseCase cases[] = {
        {"caf\xC3\xA9", "", nullptr},
        {"caf\xE9",
         "The name of @/caf\xEF\xBF\xBD is not valid UTF-8 text, so the configuration cannot name "
         "this folder. Rename the folder to watch it.",
         "monitor-folder-not-utf8"},
        {"caf\xE9/studio",
         "The path @/caf\xEF\xBF\xBD/studio passes through @/caf\xEF\xBF\xBD, whose name is not "
         "valid UTF-8 text, so the configuration cannot name this folder. Rename that folder to "
         "watch this one.",
         nullptr},
        {"line\x01"
         "feed",
         "The name of @/line\xEF\xBF\xBD"
         "feed holds the character U+0001, which an XML file cannot carry, so the configuration "
         "cannot name this folder. Rename the folder to watch it.",
         nullptr},
    };
    const std::string named = scratch / "caf\xC3\xA9";
    ASSERT_TRUE(select("Studio A"));
    for (const chooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch / c.name;
        ASSERT_EQ(0, ::mkdir(path.c_str(), 0755));
        guiTest::driveNextModal<wxDirDialog>([&](wxDirDialog& chooser) {
            auto open =
                gtkFunction<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
            ASSERT_NE(nullptr, open);
            open(chooser.GetHandle(), path.c_str());
            ASSERT_TRUE(
                guiTest::pumpUntil([&] { return guiTest::chosenDirectory(chooser) == path; }));
            wxUIActionSimulator().Char(WXK_RETURN);
            ASSERT_TRUE(guiTest::pumpUntil([&] { return !chooser.IsModal(); }));
        });
        std::string why;
        if (*c.why != '\0') {
            guiTest::driveNextModal<wxMessageDialog>([&](wxMessageDialog& box) {
                why = box.GetMessage().utf8_string();
                EXPECT_EQ("Configuration editor", box.GetTitle());
                if (c.picture != nullptr) {
                    shoot(*dialog, c.picture);
                }
                wxUIActionSimulator().Char(WXK_RETURN);
                ASSERT_TRUE(guiTest::pumpUntil([&] { return !box.IsModal(); }));
            });
        }
        guiTest::click(button("..."));
        std::string expected = c.why;
        for (std::size_t at = expected.find('@'); at != std::string::npos;
             at = expected.find('@', at)) {
            expected.replace(at, 1, scratch.path());
        }
        EXPECT_EQ(expected, why);
        EXPECT_EQ(named, control<xmlTextCtrl>("Directory")->GetValue().utf8_string());
    }
    ASSERT_TRUE(select("Studio B"));
    EXPECT_EQ(named, attribute(config.GetRoot()->GetChildren(), "dir"));
}

TEST_F(realSchemaFixture, copyToDialog) {
    ASSERT_TRUE(select("Studio A"));
    std::vector<std::string> boxes;
    guiTest::driveNextModal<dataDistributionDialog>([&](dataDistributionDialog& chooser) {
        EXPECT_TRUE(guiTest::pumpUntil([&] { return chooser.IsShownOnScreen(); }));
        for (std::size_t row = 0; row < chooser.candidateItems().size(); ++row) {
            boxes.push_back(chooser.label(row).utf8_string());
        }
        wxRect client = chooser.GetClientRect();
        for (wxWindow* w : chooser.GetChildren()) {
            EXPECT_TRUE(client.Contains(w->GetRect())) << w->GetLabel();
        }
        shoot(chooser, "copy-to-dialog");
        guiTest::click(dynamic_cast<wxButton*>(chooser.FindWindow(wxID_CANCEL)));
    });
    std::unique_ptr<wxMenu> menu(dialog->buildItemMenu(item("Studio A")));
    wxCommandEvent chosen(wxEVT_MENU, copyToCommandId);
    dialog->ProcessWindowEvent(chosen);
    EXPECT_EQ((std::vector<std::string>{"Studio A", "Studio B", "<unnamed directory>"}), boxes);
}

} // namespace
