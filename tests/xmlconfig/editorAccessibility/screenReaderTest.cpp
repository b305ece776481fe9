// The editor dialog as a screen reader meets it: read from the accessibility bus by a process of
// its own, what the screen shows, the bus says too.

#include "tests/fixtures/accessibilityBus.h"
#include "tests/xmlconfig/editor/editorTesting.h"
#include "xmlconfig/editor/dataDistributionDialog.h"

#include <algorithm>
#include <memory>
#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

namespace {

// A property of every kind, with an element text below them.
const char* const everyKind = R"(<schema root-set="r">
  <node name="station" label="Station ${name}" caption="Station ${name}" children="sequence"
        child-set="s">
    <in set="r"/>
    <property name="name" label="Name" optional="true"/>
    <property name="password" label="Password" password="true" optional="true"/>
    <property name="notes" label="Notes" multi-line="true" optional="true"/>
    <property name="port" label="Port" type="integer" optional="true"/>
    <property name="mode" label="Mode" type="option"><option value="a" label="Automatic"/>
      <option value="m" label="Manual"/></property>
    <property name="active" label="Active" type="boolean"/>
    <property name="dir" label="Recordings" type="fs:directory" optional="true"/>
    <property name="log" label="Log file" type="fs:file" optional="true"/>
  </node>
  <node name="note" label="Note ${n}"><in set="s"/><property name="n" label="N" optional="true"/>
    <content/></node>
</schema>)";

const char* const station = R"(<station name="North" port="25" mode="a" active="true">
  <note n="1">first</note><note n="2">second</note><note n="3">third</note></station>)";

class screenReaderFixture : public editorFixture {
protected:
    void SetUp() override { SKIP_WITHOUT_ACCESSIBILITY_BUS(); }

    // The objects below the window of that title, depth first, as read now; they last until the
    // next reading.
    std::vector<const accessibleNode*> windowContent(const std::string& title) {
        lastReading = readAccessibleTree();
        auto window = std::find_if(lastReading.children.begin(), lastReading.children.end(),
                                   [&](const accessibleNode& o) { return o.name == title; });
        if (window == lastReading.children.end()) {
            ADD_FAILURE() << "no window \"" << title << "\" on the bus";
            return {};
        }
        std::vector<const accessibleNode*> content = window->all(std::string());
        content.erase(content.begin());
        return content;
    }

    static std::vector<const accessibleNode*>
    ofRoles(const std::vector<const accessibleNode*>& objects, const std::set<std::string>& roles) {
        std::vector<const accessibleNode*> found;
        std::copy_if(objects.begin(), objects.end(), std::back_inserter(found),
                     [&](const accessibleNode* o) { return roles.count(o->role) != 0; });
        return found;
    }

private:
    accessibleNode lastReading;
};

std::vector<std::string> described(const std::vector<const accessibleNode*>& objects) {
    std::vector<std::string> texts;
    for (const accessibleNode* o : objects) {
        texts.push_back(o->role + ": " + o->name);
    }
    return texts;
}

// Each field of a panel is heard by the label shown beside it, and the buttons that choose a
// file or folder say for which field they choose; an element's text is heard by the panel's
// heading.
TEST_F(screenReaderFixture, everyFieldIsHeardByItsLabel) {
    open(everyKind, station);
    dialog->SetTitle("Station editor");
    ASSERT_TRUE(select("Station North"));
    guiTest::pumpEvents();
    const std::set<std::string> fields = {"text", "password text", "combo box", "check box",
                                          "push button"};
    std::vector<std::string> shown;
    for (wxStaticText* label : all<wxStaticText>()) {
        shown.push_back(label->GetLabelText().utf8_string());
    }
    EXPECT_EQ(
        (std::vector<std::string>{
            "text: Name", "password text: Password", "text: Notes", "text: Port", "combo box: Mode",
            "text: Mode", "check box: Active", "text: Recordings", "push button: Choose Recordings",
            "text: Log file", "push button: Choose Log file", "push button: Replace this item",
            "push button: OK", "push button: Cancel"}),
        described(ofRoles(windowContent("Station editor"), fields)));
    for (const char* label :
         {"Name", "Password", "Notes", "Port", "Mode", "Active", "Recordings", "Log file"}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), label), shown.end()) << label;
    }

    ASSERT_TRUE(select("Note 2"));
    guiTest::pumpEvents();
    std::vector<const accessibleNode*> note = ofRoles(windowContent("Station editor"), {"text"});
    EXPECT_EQ((std::vector<std::string>{"text: N", "text: Note 2"}), described(note));
}

// A name with a line break is heard as the panel's heading shows it: on one line, with the mark
// the tree shows for the break.
TEST_F(screenReaderFixture, aHeadingIsHeardOnOneLineAsItIsShown) {
    open(everyKind, R"xml(<station name="North&#10;(backup)"/>)xml");
    dialog->SetTitle("Station editor");
    const std::string shown = wxString(L"Station North\u21B5(backup)").utf8_string();
    ASSERT_TRUE(select(shown));
    ASSERT_EQ("text:" + shown, panel().front());
    guiTest::pumpEvents();
    const std::vector<const accessibleNode*> content = windowContent("Station editor");
    const std::vector<std::string> labels = described(ofRoles(content, {"label"}));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ("label: " + shown, labels.front());
    for (const accessibleNode* o : content) {
        EXPECT_EQ(std::string::npos, o->name.find('\n')) << o->role << ": " << o->name;
    }
}

} // namespace

namespace {

// Items of a set with a template.
const char* const choices = R"(<schema root-set="r">
  <node name="r" label="Root" children="sequence" child-set="s" expand="true"><in set="r"/></node>
  <node name="item" label="Item ${dir}" new-item-label="Recording folder"><in set="s"/>
    <property name="dir" label="Dir"/></node>
  <template set-name="s" label="Studio template"><item dir="/studio"/></template>
</schema>)";

// The choosers of the insert panel and of the replace part are heard by the label above them and,
// once an entry is chosen with the keyboard, by that entry: the toolkit's tree shows a screen
// reader nothing of its own.
TEST_F(screenReaderFixture, theChoosersAreHeardByTheirLabelAndTheEntryChosen) {
    struct chooserCase {
        const char* item;
        const char* name;
        int downs;
        const char* chosen;
    };
    const chooserCase cases[] = {
        {"<Insert new node>", "Insert new item", 2, "Studio template"},
        {"Item /a", "You can replace this item with", 4, "Recording folder"},
    };
    open(choices, R"(<r><item dir="/a"/></r>)");
    dialog->SetTitle("Chooser editor");
    for (const chooserCase& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(select(c.item));
        wxTreeCtrl* chooser = dialog->shownChoiceTree();
        ASSERT_NE(nullptr, chooser);
        guiTest::pumpEvents();
        auto heard = [&] {
            std::vector<std::string> names;
            for (const accessibleNode* o :
                 ofRoles(windowContent("Chooser editor"), {"scroll pane", "panel"})) {
                if (!o->name.empty()) {
                    names.push_back(o->role + ": " + o->name);
                }
            }
            return names;
        };
        EXPECT_EQ((std::vector<std::string>{std::string("scroll pane: ") + c.name,
                                            std::string("panel: ") + c.name}),
                  heard());
        for (int down = 0; down < c.downs; ++down) {
            const wxTreeItemId before = chooser->GetSelection();
            guiTest::pressKeyOn(chooser, WXK_DOWN);
            ASSERT_TRUE(guiTest::pumpUntil([&] { return chooser->GetSelection() != before; }));
        }
        ASSERT_EQ(c.chosen, chooser->GetItemText(chooser->GetSelection()).utf8_string());
        const std::string named = std::string(c.name) + ": " + c.chosen;
        EXPECT_EQ((std::vector<std::string>{"scroll pane: " + named, "panel: " + named}), heard());
    }
}

const char* const items = R"(<schema root-set="r">
  <node name="r" label="Root" children="sequence" child-set="s"><in set="r"/></node>
  <node name="item" label="Item ${dir}"><in set="s"/><property name="dir" label="Dir"/></node>
</schema>)";

// The cells of a table as a reader hears them: name, tick, and why a row cannot be ticked.
std::vector<std::string> cells(const std::vector<const accessibleNode*>& objects) {
    std::vector<std::string> heard;
    for (const accessibleNode* o : objects) {
        if (o->role == "table column header") {
            heard.push_back("column " + o->name);
        } else if (o->role == "table cell") {
            std::string text = o->name;
            for (const char* state : {"checked", "sensitive", "enabled"}) {
                text += o->has(state) ? std::string(" ") + state : "";
            }
            heard.push_back(text + (o->description.empty() ? "" : " (" + o->description + ")"));
        }
    }
    return heard;
}

// The copy-to list says each place with its tick, and of the place that cannot take the copy why
// not; a tick clicked off is heard off at once.
TEST_F(screenReaderFixture, theCopyToListSaysEachPlaceItsTickAndWhyItCannotBeTicked) {
    open(items, R"(<r><item dir="/a"/><item dir="/b"/><item dir="/c"/></r>)");
    ASSERT_TRUE(select("Item /a"));
    std::vector<std::string> before;
    std::vector<std::string> after;
    guiTest::driveNextModal<dataDistributionDialog>([&](dataDistributionDialog& chooser) {
        ASSERT_TRUE(guiTest::pumpUntil([&] { return chooser.IsShownOnScreen(); }));
        before = cells(windowContent("Copy selected data to..."));

        wxUIActionSimulator mouse;
        mouse.MouseMove(guiTest::cellOnScreen(*chooser.candidateList(), 1, 0));
        mouse.MouseClick();
        ASSERT_TRUE(guiTest::pumpUntil([&] { return !chooser.isTicked(1); }));
        after = cells(windowContent("Copy selected data to..."));
        guiTest::click(dynamic_cast<wxButton*>(chooser.FindWindow(wxID_CANCEL)));
    });
    std::unique_ptr<wxMenu> menu(dialog->buildItemMenu(item("Item /a")));
    wxCommandEvent chosen(wxEVT_MENU, copyToCommandId);
    dialog->ProcessWindowEvent(chosen);
    const std::string refusal = " (The copy cannot go here: it is copied from here.)";
    EXPECT_EQ((std::vector<std::string>{
                  "column Copy here", "column Place", "Copy to Item /a enabled" + refusal,
                  "Item /a sensitive enabled" + refusal,
                  "Copy to Item /b checked sensitive enabled", "Item /b sensitive enabled",
                  "Copy to Item /c checked sensitive enabled", "Item /c sensitive enabled"}),
              before);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ("Copy to Item /b sensitive enabled", after[4]) << "the tick clicked off";
    after[4] = before[4];
    EXPECT_EQ(before, after) << "nothing else changed";
}

// Boxes that hold boxes: a definition that occurs below an element of its own.
const char* const boxes = R"(<schema root-set="r">
  <node name="r" label="R" children="sequence" child-set="s"><in set="r"/></node>
  <node name="box" label="Box ${id}" children="sequence" child-set="s"><in set="s"/>
    <property name="id" label="Id"/></node>
</schema>)";

// A place where the copy would nest deeper than the loader accepts says so to a screen reader, as
// its greyed row and the note above the list say it on the screen.
TEST_F(screenReaderFixture, thePlaceWhereACopyWouldNestTooDeepSaysWhy) {
    // The source spans two levels; a chain of boxes reaches the deepest level the loader takes.
    std::string chain, ends, path;
    for (int level = 2; level <= 100; ++level) {
        chain += "<box id=\"" + std::to_string(level) + "\">";
        ends += "</box>";
        path += (path.empty() ? "" : "/") + std::string("Box ") + std::to_string(level);
    }
    open(boxes, "<r><box id=\"s\"><box id=\"t\"/></box>" + chain + ends + "</r>");
    const std::string deepest = path;
    const std::string fits = path.substr(0, path.rfind('/'));
    ASSERT_TRUE(select("Box s"));
    std::vector<std::string> heard;
    guiTest::driveNextModal<dataDistributionDialog>([&](dataDistributionDialog& chooser) {
        ASSERT_TRUE(guiTest::pumpUntil([&] { return chooser.IsShownOnScreen(); }));
        heard = cells(windowContent("Copy selected data to..."));
        guiTest::click(dynamic_cast<wxButton*>(chooser.FindWindow(wxID_CANCEL)));
    });
    std::unique_ptr<wxMenu> menu(dialog->buildItemMenu(item("Box s")));
    wxCommandEvent chosen(wxEVT_MENU, copyToCommandId);
    dialog->ProcessWindowEvent(chosen);
    auto heardOf = [&](const std::string& tick) {
        return std::count(heard.begin(), heard.end(), tick);
    };
    EXPECT_EQ(1, heardOf("Copy to " + deepest +
                         " enabled (The copy cannot go here: its elements would nest deeper than "
                         "100 levels, and the configuration could not be saved.)"));
    EXPECT_EQ(1, heardOf("Copy to " + fits + " checked sensitive enabled"));
}

} // namespace
