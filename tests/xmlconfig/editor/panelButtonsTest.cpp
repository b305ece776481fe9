/*
 * Tests how a panel's action and "..." buttons work with the element they edit. An action button
 * first checks the panel, then writes its values into the element, and only then calls the host's
 * handler, which recordingHandler records here. A "..." button opens a chooser whose answer only
 * fills the row's text; that text reaches the configuration when the panel is stored by selecting
 * another item. fileChooser answers file dialogs scripted through wxTEST_DIALOG, while the
 * directory dialog is driven for real through guiTest::driveNextModal.
 */
#include "editorTesting.h"
#include "testSchemas.h"
#include "tests/fixtures/scratchFolder.h"

#include <fstream>
#include <wx/filedlg.h>
#include <wx/uiaction.h>

namespace {

// Records every call of the host's action handler.
class recordingHandler : public actionHandlerClosure {
public:
    // Keeps each call's data together with the title attribute as it reads at that moment, so a
    // test can tell whether the panel was stored before the host ran.
    null operator()(actionData data) override {
        calls.push_back(data);
        // The element holds the panel's values when the host is called.
        titles.push_back(wxString(data.element->GetAttribute("title")).utf8_string());
        return null();
    }
    // One entry per call in call order; titles[i] belongs to calls[i].
    std::vector<actionData> calls;
    std::vector<std::string> titles;
};

TEST_F(editorFixture, actionButtonValidatesStoresThenCallsTheHost) {
    recordingHandler host;
    open(mainSchema, mainConfig, nullptr, &host);
    ASSERT_TRUE(select("Config T"));
    control<xmlTextCtrl>("Title")->ChangeValue("typed");
    control<xmlTextCtrl>("Port")->ChangeValue("");
    // The emptied required Port fails validation with an error box, so the host is never called
    // and the root keeps its old title T: nothing from the panel was stored.
    wxTEST_DIALOG(guiTest::click(button("Send test")),
                  errorBox("Validation error", "The port property of this item is required."));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ("T", attribute(config.GetRoot(), "title"));

    // With the port filled the click goes through, and the host gets the action's name, the
    // configuration's root as element and the root's definition node from the schema.
    control<xmlTextCtrl>("Port")->ChangeValue("2525");
    guiTest::click(button("Send test"));
    ASSERT_EQ(1u, host.calls.size());
    EXPECT_EQ("test_email", host.calls[0].name);
    EXPECT_EQ(config.GetRoot(), host.calls[0].element);
    EXPECT_EQ(schema.GetRoot()->GetChildren(), host.calls[0].definition);
    EXPECT_EQ("typed", host.titles[0]);
    // Storing before the call also refreshes the root's tree label with the new title.
    EXPECT_EQ("Config typed", tree()->GetItemText(tree()->GetRootItem()).utf8_string());
}

TEST_F(editorFixture, actionWithoutNameDeliversAnEmptyName) {
    recordingHandler host;
    open(R"(<schema root-set="r"><node name="r" label="R"><in set="r"/><action label="Go"/>
        </node></schema>)",
         "<r/>", nullptr, &host);
    ASSERT_TRUE(select("R"));
    guiTest::click(button("Go"));
    ASSERT_EQ(1u, host.calls.size());
    // An action with a label but no name still calls the host, with an empty string as the name.
    EXPECT_EQ("", host.calls[0].name);
}

// Answers the file chooser with a path after noting where it started and what it offered.
class fileChooser : public wxExpectModalBase<wxFileDialog, fileChooser> {
public:
    // started must outlive the chooser call; it receives the directory, file name, wildcard and
    // message the chooser opened with, joined by bars.
    fileChooser(std::string* started, const wxString& answer, int id = wxID_OK)
        : started(started), answer(answer), id(id) {}

protected:
    // Notes the chooser's starting state first, so a test sees what the editor offered before the
    // answer replaces the path.
    int OnInvoked(wxFileDialog* dialog) const override {
        *started = (dialog->GetDirectory() + "|" + dialog->GetFilename() + "|" +
                    dialog->GetWildcard() + "|" + dialog->GetMessage())
                       .utf8_string();
        dialog->SetPath(answer);
        // The toolkit's chooser takes the path on its next turn of the event loop.
        if (id == wxID_OK) {
            // Only an OK answer waits for the path to take; a cancelled chooser returns its id at
            // once.
            guiTest::pumpUntil([&] { return dialog->GetPath() == answer; });
        }
        return id;
    }

private:
    std::string* started;
    wxString answer;
    int id;
};

TEST_F(editorFixture, choosersFillTheTextWhichIsStoredOnlyWithThePanel) {
    scratchFolder folder;
    std::string log = folder / "a.log";
    // A real file to start from: the chooser is expected to open in its folder with its name
    // filled in.
    std::ofstream(log) << "x";
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Item /usr"));
    std::vector<wxButton*> dots;
    for (wxButton* b : all<wxButton>()) {
        if (b->GetLabel() == "...") {
            dots.push_back(b);
        }
    }
    // The panel holds two choosers, in row order: dots[0] for Directory and dots[1] for File.
    ASSERT_EQ(2u, dots.size());
    control<xmlTextCtrl>("File")->ChangeValue(wxString::FromUTF8(log));
    std::string started;
    wxTEST_DIALOG(guiTest::click(dots[1]), fileChooser(&started, "/etc/hostname"));
    // The file row's text gives the starting folder and name, and the definition gives the Logs
    // pattern and the message.
    EXPECT_EQ(folder.path() + "|a.log|Logs|*.log|Choose a file", started);
    EXPECT_EQ("/etc/hostname", control<xmlTextCtrl>("File")->GetValue());
    // A cancelled chooser leaves the row's text as it was.
    wxTEST_DIALOG(guiTest::click(dots[1]), fileChooser(&started, "/nowhere", wxID_CANCEL));
    EXPECT_EQ("/etc/hostname", control<xmlTextCtrl>("File")->GetValue());

    // The toolkit's directory chooser takes its answer only from a real confirmation: it opens
    // for real and the Return key confirms the folder it was moved to.
    guiTest::driveNextModal<wxDirDialog>([&](wxDirDialog& shown) {
        started = shown.GetMessage().utf8_string();
        shown.SetPath(wxString::FromUTF8(folder.path()));
        guiTest::pumpEvents();
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
        guiTest::pumpUntil([&] { return !shown.IsModal(); });
    });
    guiTest::click(dots[0]);
    EXPECT_EQ("Choose a directory", started);
    EXPECT_EQ(folder.path(), control<xmlTextCtrl>("Directory")->GetValue().utf8_string());
    // Until the panel is stored, the element still holds its old dir /usr; selecting Pair stores
    // both chosen paths.
    EXPECT_EQ("/usr", attribute(config.GetRoot()->GetChildren(), "dir"));
    ASSERT_TRUE(select("Pair"));
    EXPECT_EQ(folder.path(), attribute(config.GetRoot()->GetChildren(), "dir"));
    EXPECT_EQ("/etc/hostname", attribute(config.GetRoot()->GetChildren(), "file"));
}

TEST_F(editorFixture, aFileChooserWithoutPatternOffersAllFiles) {
    open(R"(<schema root-set="r"><node name="r" label="R"><in set="r"/>
        <property name="f" label="F" type="fs:file" optional="true"/></node></schema>)",
         "<r/>");
    ASSERT_TRUE(select("R"));
    std::string started;
    wxButton* dots = button("...");
    wxTEST_DIALOG(guiTest::click(dots), fileChooser(&started, "/x", wxID_CANCEL));
    // With no pattern in the definition and an empty row, the chooser starts with no folder or
    // file and offers *.*.
    EXPECT_EQ("||*.*|Choose a file", started);
}

} // namespace
