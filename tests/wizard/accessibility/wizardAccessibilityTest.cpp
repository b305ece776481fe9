// What a screen reader learns of the wizard, read from another process through the accessibility
// bus: the list of folders after the changes a user makes with real keys and clicks, the notes of
// its rows, the page without folders, and the mail fields' names.

#include "tests/fixtures/accessibilityBus.h"
#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/screenWindows.h"
#include "tests/wizard/wizardTesting.h"

#include <filesystem>
#include <wx/dataview.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace {

// A text as the screen shows it, without the line feeds that break it into lines.
std::string unwrapped(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// One row of the list as the bus tells it: its three cells.
struct spokenRow {
    const accessibleNode* tick;
    const accessibleNode* label;
    const accessibleNode* minutes;
};

// The list of folders as the bus tells it: the titles of its columns and its rows.
struct spokenList {
    std::vector<std::string> columns;
    std::vector<spokenRow> rows;
};

// The list points into the tree, which must outlive it.
spokenList listOn(const accessibleNode&& tree) = delete;
spokenList listOn(const accessibleNode& tree) {
    spokenList list;
    const accessibleNode* table = nullptr;
    for (const accessibleNode* found : tree.all("table")) {
        if (found->has("showing")) {
            table = found;
        }
    }
    if (table == nullptr) {
        ADD_FAILURE() << "no list on the bus";
        return list;
    }
    std::vector<const accessibleNode*> cells;
    for (const accessibleNode& child : table->children) {
        if (child.role == "table column header") {
            list.columns.push_back(child.name);
        } else if (child.role == "table cell") {
            cells.push_back(&child);
        }
    }
    for (std::size_t i = 0; i + 2 < cells.size(); i += 3) {
        list.rows.push_back({cells[i], cells[i + 1], cells[i + 2]});
    }
    return list;
}

// The labels on the bus that are on the screen, as their texts read without line breaks.
std::vector<std::string> shownLabels(const accessibleNode& tree) {
    std::vector<std::string> labels;
    for (const accessibleNode* label : tree.all("label")) {
        if (label->has("showing")) {
            labels.push_back(unwrapped(label->name));
        }
    }
    return labels;
}

bool holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class wizardAccessibility : public testing::Test {
protected:
    // A station with these channels, named by logger.ini; the wizard on its page of folders.
    std::unique_ptr<wizardDriver> onFoldersOf(const std::vector<std::string>& channels) {
        for (const std::string& channel : channels) {
            root.makeDirectories("recordings/station/" + channel);
        }
        root.write("etc/logger.ini",
                   "[storage paths]\nLocalPath=" + root / "recordings/station" + "\n");
        auto w = std::make_unique<wizardDriver>();
        w->goToDirectories();
        guiTest::pumpUntil([&] { return w->dirs().channelView->IsShownOnScreen(); });
        return w;
    }

    scratchRoot root;
    programFolder program;
};

} // namespace

// Every row tells its tick, its label and its minutes, each column its heading, the tick the
// channel it ticks; a greyed row tells why it is greyed, and a row with a tab in its name what
// the mark stands for.
TEST_F(wizardAccessibility, everyRowTellsWhatTheScreenShows) {
    SKIP_WITHOUT_ACCESSIBILITY_BUS();
    auto w = onFoldersOf({"ch1", "caf\xE9", "tab\tname"});
    const std::vector<channelRow>& rows = w->dirs().channels();
    ASSERT_EQ(rows.size(), 4u); // the root, "caf\xE9", ch1, "tab\tname"

    const accessibleNode tree = readAccessibleTree();
    const spokenList list = listOn(tree);
    EXPECT_EQ(list.columns,
              (std::vector<std::string>{"Monitor", "Monitor channel", "Max inactivity, minutes"}));
    ASSERT_EQ(list.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].label.utf8_string());
        const spokenRow& row = list.rows[i];
        EXPECT_EQ(row.tick->name, rows[i].label.utf8_string());
        EXPECT_EQ(row.tick->has("checked"), rows[i].ticked);
        EXPECT_EQ(row.label->name, rows[i].label.utf8_string());
        EXPECT_EQ(row.minutes->text, "60");
        for (const accessibleNode* cell : {row.tick, row.label, row.minutes}) {
            EXPECT_EQ(cell->description, rows[i].note.utf8_string()) << cell->name;
        }
    }
    EXPECT_TRUE(list.rows[1].tick->description.find("is not valid UTF-8 text") !=
                std::string::npos);
    // A greyed row cannot be changed in any of its cells, and says so in each.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const spokenRow& row = list.rows[i];
        for (const accessibleNode* cell : {row.tick, row.label, row.minutes}) {
            EXPECT_EQ(cell->has("sensitive"), rows[i].unnameable.empty())
                << rows[i].label.utf8_string() << ": " << cell->name;
            EXPECT_EQ(cell->has("enabled"), rows[i].unnameable.empty())
                << rows[i].label.utf8_string() << ": " << cell->name;
        }
    }
    EXPECT_EQ(list.rows[3].label->name, "tab\\tname");
    EXPECT_EQ(list.rows[3].tick->description, "In this folder's path, \\t stands for a tab.");
}

// A tick or minutes changed by the user are told at once, as the screen shows them: Space and a
// click on a tick, minutes typed and ended with Enter, and minutes left with a click elsewhere.
TEST_F(wizardAccessibility, aChangeByTheUserIsToldAtOnce) {
    SKIP_WITHOUT_ACCESSIBILITY_BUS();
    auto w = onFoldersOf({"ch1", "ch2", "ch3"});
    directoriesPage& page = w->dirs();
    ASSERT_EQ(page.channels().size(), 4u);
    // Read once before the changes, as a screen reader has read the page by then.
    const accessibleNode before = readAccessibleTree();
    ASSERT_EQ(listOn(before).rows.size(), 4u);

    w->selectRowWithKeys(0);
    wxUIActionSimulator().Char(WXK_SPACE);
    ASSERT_TRUE(guiTest::pumpUntil([&] { return !page.channels()[0].ticked; }));
    w->typeMinutes(1, "15");
    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_TRUE(guiTest::pumpUntil([&] { return page.channels()[1].minutes == "15"; }));
    w->typeMinutes(2, "25");
    guiTest::clickWithMouse(page.rootPath);
    ASSERT_TRUE(guiTest::pumpUntil([&] { return page.channels()[2].minutes == "25"; }));
    wxUIActionSimulator mouse;
    mouse.MouseMove(guiTest::cellOnScreen(*page.channelView, 3, channelList::tickColumn));
    mouse.MouseClick();
    ASSERT_TRUE(guiTest::pumpUntil([&] { return !page.channels()[3].ticked; }));

    accessibleNode tree = readAccessibleTree();
    spokenList list = listOn(tree);
    ASSERT_EQ(list.rows.size(), 4u);
    EXPECT_FALSE(list.rows[0].tick->has("checked")) << "unticked with Space";
    EXPECT_EQ(list.rows[1].minutes->text, "15") << "typed and ended with Enter";
    EXPECT_EQ(list.rows[1].minutes->name, "15");
    EXPECT_EQ(list.rows[2].minutes->text, "25") << "typed and left with a click elsewhere";
    EXPECT_TRUE(list.rows[2].tick->has("checked"));
    EXPECT_FALSE(list.rows[3].tick->has("checked")) << "unticked with a click";

    // And back again.
    w->selectRowWithKeys(0);
    wxUIActionSimulator().Char(WXK_SPACE);
    ASSERT_TRUE(guiTest::pumpUntil([&] { return page.channels()[0].ticked; }));
    tree = readAccessibleTree();
    list = listOn(tree);
    ASSERT_EQ(list.rows.size(), 4u);
    EXPECT_TRUE(list.rows[0].tick->has("checked"));
}

// The note of the selected row stands below the list, for the keyboard as for the eye, and on the
// bus; a row without one leaves that line empty.
TEST_F(wizardAccessibility, theSelectedRowsNoteStandsBelowTheList) {
    SKIP_WITHOUT_ACCESSIBILITY_BUS();
    auto w = onFoldersOf({"ch1", "caf\xE9", "tab\tname"});
    directoriesPage& page = w->dirs();
    ASSERT_EQ(page.channels().size(), 4u); // the root, "caf\xE9", ch1, "tab\tname"
    struct selectCase {
        std::size_t row;
        std::string note;
    };
    const selectCase cases[] = {
        {1, "The name of " + root / "recordings/station/caf\xEF\xBF\xBD" +
                " is not valid UTF-8 text, so the configuration cannot name this folder. Rename "
                "the folder to watch it on its own."},
        {2, ""},
        {3, "In this folder's path, \\t stands for a tab."},
    };
    for (const selectCase& c : cases) {
        SCOPED_TRACE(c.row);
        w->selectRowWithKeys(c.row);
        EXPECT_TRUE(page.rowNote->IsShown());
        // The list tells the page of its new selection as it handles its events.
        EXPECT_TRUE(guiTest::pumpUntil([&] {
            return unwrapped(page.rowNote->GetLabel().utf8_string()) == c.note;
        })) << page.rowNote->GetLabel();
        if (!c.note.empty()) {
            EXPECT_TRUE(holds(shownLabels(readAccessibleTree()), c.note));
        }
    }
    EXPECT_TRUE(holds(shownLabels(readAccessibleTree()),
                      unwrapped(page.unnameableNotice->GetLabel().utf8_string())));
}

// Without a folder to list, the page says why, on the screen and on the bus.
TEST_F(wizardAccessibility, anEmptyPageSaysWhyOnTheBus) {
    SKIP_WITHOUT_ACCESSIBILITY_BUS();
    root.write("etc/logger.ini", "[storage paths]\nRemotePath=/srv/rec\n");
    wizardDriver w;
    w.goToDirectories();
    const std::vector<std::string> labels = shownLabels(readAccessibleTree());
    EXPECT_TRUE(holds(labels, "No folder is listed: the recorder's settings file " +
                                  root / "etc/logger.ini" +
                                  " names none, as its section [storage paths] has no key "
                                  "LocalPath. The recorder names the folder of its recordings "
                                  "there, by the key LocalPath of the section [storage paths]. "
                                  "Choose that folder with \"Choose...\"."))
        << testing::PrintToString(labels);
}

// Each field of the mail settings is named by its label, as a screen reader announces it.
TEST_F(wizardAccessibility, theMailFieldsAreNamedByTheirLabels) {
    SKIP_WITHOUT_ACCESSIBILITY_BUS();
    wizardDriver w;
    w.next();
    w.fillMail("mail.example.org:587");
    const accessibleNode tree = readAccessibleTree();
    std::vector<std::pair<std::string, std::string>> fields;
    for (const accessibleNode* node : tree.all(std::string())) {
        if ((node->role == "text" || node->role == "password text") && node->has("showing")) {
            fields.emplace_back(node->name, node->role == "text" ? node->text : "(hidden)");
        }
    }
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                          {"System ID", "studio"},
                          {"Destination email", "ops@example.org"},
                          {"Sender email", "qv@example.org"},
                          {"SMTP server[:port]", "mail.example.org:587"},
                          {"SMTP username", ""},
                          {"SMTP password", "(hidden)"}}));
}

// The field of the root is named for what it holds, its path being what it holds; the field in
// which minutes are typed is named as its column.
TEST_F(wizardAccessibility, theFolderFieldAndTheMinutesBeingTypedAreNamed) {
    SKIP_WITHOUT_ACCESSIBILITY_BUS();
    auto w = onFoldersOf({"ch1", "ch2"});
    accessibleNode tree = readAccessibleTree();
    std::vector<std::string> rootFields;
    for (const accessibleNode* field : tree.all("text")) {
        if (field->text == root / "recordings/station") {
            rootFields.push_back(field->name);
        }
    }
    EXPECT_EQ(rootFields, std::vector<std::string>{"Folder of the recordings"});

    w->selectRowWithKeys(1);
    const accessibleNode typing =
        focusedDuring("text", [&] { wxUIActionSimulator().Char(WXK_RETURN); });
    EXPECT_EQ(typing.name, "Max inactivity, minutes");
    EXPECT_EQ(typing.text, "60");
    EXPECT_EQ(guiTest::focusedFieldText(*w->wizard()), "60") << "the minutes are being typed";
}

// After "Invalid value" the focus is on the cell that holds it, not on Next: Enter there types
// into the cell instead of bringing the box again.
TEST_F(wizardAccessibility, anInvalidValueGetsTheFocusBack) {
    SKIP_WITHOUT_ACCESSIBILITY_BUS();
    auto w = onFoldersOf({"ch1", "ch2"});
    directoriesPage& page = w->dirs();
    w->typeMinutes(2, "0");
    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_TRUE(guiTest::pumpUntil([&] { return page.channels()[2].minutes == "0"; }));
    std::string shown;
    guiTest::driveNextModal<wxMessageDialog>([&](wxMessageDialog& box) {
        shown = box.GetMessage().utf8_string();
        guiTest::answerMessageBox(box, wxID_OK);
    });
    guiTest::clickWithMouse(w->button(wxID_FORWARD));
    ASSERT_TRUE(guiTest::pumpUntil([&] { return !shown.empty(); })) << "no message box opened";
    EXPECT_EQ(shown, "Invalid value \"0\" for maximum silence interval of line ch2.");
    ASSERT_TRUE(guiTest::pumpUntil([&] { return wxWindow::FindFocus() == page.channelView; }));

    const accessibleNode tree = readAccessibleTree();
    const spokenList list = listOn(tree);
    ASSERT_EQ(list.rows.size(), 3u);
    std::vector<std::string> focused;
    for (const spokenRow& row : list.rows) {
        for (const accessibleNode* cell : {row.tick, row.label, row.minutes}) {
            if (cell->has("focused")) {
                focused.push_back(cell->name);
            }
        }
    }
    EXPECT_EQ(focused, std::vector<std::string>{"0"}) << "the minutes of ch2";
    EXPECT_TRUE(list.rows[2].minutes->has("focused"));
    EXPECT_TRUE(list.rows[2].minutes->has("selected") || list.rows[2].label->has("selected"));

    wxUIActionSimulator().Char(WXK_RETURN);
    EXPECT_TRUE(guiTest::pumpUntil([&] { return guiTest::focusedFieldText(*w->wizard()) == "0"; }));
    EXPECT_EQ(w->current(), &page);
}

// A program copied into a folder whose name is not UTF-8 says so in its box, and a screen reader
// hears it; it ends with 1.
TEST(wizardProgramAccessibility, aFolderNamedInNoUtf8IsNamedAsSuch) {
    SKIP_WITHOUT_ACCESSIBILITY_BUS();
    scratchRoot root;
    scratchFolder elsewhere;
    const std::string folder = elsewhere / "caf\xE9";
    elsewhere.makeDirectories("caf\xE9");
    std::filesystem::copy_file(QV_WIZARD_PROGRAM, folder + "/qv_configuration_wizard");
    childProcess program({folder + "/qv_configuration_wizard"}, root.path());
    ASSERT_TRUE(waitFor([] { return windowShown("Error"); })) << program.errors();
    const accessibleNode tree = readAccessibleTreeOf(program.id());
    std::vector<std::string> said;
    for (const accessibleNode* label : tree.all("label")) {
        said.push_back(unwrapped(label->name));
    }
    EXPECT_TRUE(holds(said, "The folder of this program cannot be used: the program lies at " +
                                elsewhere.path() +
                                "/caf\\351/qv_configuration_wizard, a path that is not valid "
                                "UTF-8 text, so neither its schema file nor sc can be found "
                                "there. Install the programs in a folder whose path is UTF-8."))
        << testing::PrintToString(said);
    pressKeysOn("Error", {{WXK_ESCAPE, wxMOD_NONE}});
    EXPECT_EQ(program.exitCode(), 1) << program.errors();
}
