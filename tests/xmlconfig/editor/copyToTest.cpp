#include "clipboardTesting.h"
#include "testSchemas.h"
#include "xmlconfig/editor/dataDistributionDialog.h"
#include "xmlconfig/xmlElementDepth.h"
#include "xmlconfig/xmlFileSave.h"

#include <map>
#include <set>
#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/uiaction.h>

namespace {

using labels = std::vector<std::string>;

// Boxes that hold boxes: a definition that occurs below an element of its own.
const char* const boxSchema = R"(<schema root-set="r">
  <node name="r" label="R" children="sequence" child-set="s"><in set="r"/></node>
  <node name="box" label="Box ${id}" children="sequence" child-set="s"><in set="s"/>
    <property name="id" label="Id"/></node>
  <node name="note" label="Note ${text}"><in set="s"/>
    <property name="text" label="Text" optional="true"/></node>
</schema>)";

class copyToFixture : public clipboardFixture {
protected:
    // Runs the trigger, which opens the copy-to dialog, and answers the dialog: the boxes whose
    // labels are listed are ticked and every other one unticked (none listed: left as offered),
    // then the button is pressed. Gives the boxes as offered: "[x] label" ticked, "[ ] label"
    // not, "(disabled)" after a box that cannot be ticked.
    labels copyTo(const std::function<void()>& trigger, int button,
                  const std::set<std::string>& ticked = {}) {
        labels offered;
        guiTest::driveNextModal<dataDistributionDialog>([&](dataDistributionDialog& chooser) {
            title = chooser.GetTitle().utf8_string();
            for (std::size_t row = 0; row < chooser.candidateItems().size(); ++row) {
                std::string label = chooser.label(row).utf8_string();
                offered.push_back((chooser.isTicked(row) ? "[x] " : "[ ] ") + label +
                                  (chooser.canTick(row) ? "" : " (disabled)"));
                if (!ticked.empty()) {
                    // The source's box cannot be ticked.
                    EXPECT_EQ(chooser.canTick(row), chooser.tick(row, ticked.count(label) != 0));
                }
            }
            guiTest::click(dynamic_cast<wxButton*>(chooser.FindWindow(button)));
        });
        trigger();
        return offered;
    }

    // The property label's menu command, as its context menu delivers it.
    std::function<void()> propertyCopy(const std::string& label) {
        return [this, label] {
            wxCommandEvent chosen(wxEVT_MENU, propertyCopyToCommandId);
            propertyLabel(label)->GetEventHandler()->ProcessEvent(chosen);
        };
    }
    std::function<void()> wholeCopy(const std::string& label) {
        return [this, label] { EXPECT_TRUE(command(label, "Copy to...")); };
    }

    // The tree below the item as text: each label with its children in brackets, an insertion
    // placeholder written "+".
    std::string shape(wxTreeItemId from) {
        std::string text = tree()->GetItemText(from).utf8_string();
        if (text == "<Insert new node>") {
            return "+";
        }
        std::string children;
        for (wxTreeItemId c = tree()->GetFirstChild(from, cookie); c.IsOk();
             c = tree()->GetNextSibling(c)) {
            children += (children.empty() ? "" : ",") + shape(c);
        }
        return children.empty() ? text : text + "(" + children + ")";
    }

    std::string title;
    wxTreeItemIdValue cookie;
};

TEST_F(copyToFixture, wholeCopyOffersTheItemsOfTheDefinitionDepthFirstAndReplacesTheTickedOnes) {
    open(mainSchema, threeItems);
    ASSERT_TRUE(select("Item /etc"));
    EXPECT_EQ((labels{"[x] Item /usr", "[ ] Group/Item /tmp (disabled)", "[x] Item /etc"}),
              copyTo(wholeCopy("Item /tmp"), wxID_OK));
    EXPECT_EQ("Copy selected data to...", title);
    EXPECT_EQ(
        R"(<config port="1"><item dir="/tmp" count="2"/><group><item dir="/tmp" count="2"/></group><item dir="/tmp" count="2"/></config>)",
        stripped(configText()));
    wxTreeItemId root = tree()->GetRootItem();
    EXPECT_EQ((labels{"Item /tmp", "Group", "Item /tmp", "<Add item>"}), childLabels(root));
    // The selected item was a destination: its panel shows the copy.
    EXPECT_EQ(tree()->GetPrevSibling(tree()->GetLastChild(root)), tree()->GetSelection());
    EXPECT_EQ("2", control<xmlTextCtrl>("Count")->GetValue());
}

TEST_F(copyToFixture, cancelChangesNothingAndAnUntickedCandidateKeepsItsElement) {
    open(mainSchema, threeItems);
    std::string before = configText();
    copyTo(wholeCopy("Item /usr"), wxID_CANCEL);
    EXPECT_EQ(before, configText());
    copyTo(wholeCopy("Item /usr"), wxID_OK, {"Item /etc"});
    EXPECT_EQ(
        R"(<config port="1"><item dir="/usr"/><group><item dir="/tmp" count="2"/></group><item dir="/usr"/></config>)",
        stripped(configText()));
}

TEST_F(copyToFixture, candidatesShareTheVeryDefinitionOfTheSourceNotMerelyItsName) {
    open(R"(<schema root-set="r">
        <node name="r" label="R" children="sequence" child-set="s"><in set="r"/></node>
        <node name="x" label="X ${v}" children="sequence" child-set="t"><in set="s"/>
          <property name="v"/></node>
        <node name="x" label="Inner ${v}" children="sequence" child-set="t"><in set="t"/>
          <property name="v"/></node></schema>)",
         R"(<r><x v="1"><x v="2"><x v="3"/></x></x><x v="4"/></r>)");
    EXPECT_EQ((labels{"[ ] X 1 (disabled)", "[x] X 4"}), copyTo(wholeCopy("X 1"), wxID_CANCEL));
    EXPECT_EQ((labels{"[x] X 1/Inner 2", "[ ] X 1/Inner 2/Inner 3 (disabled)"}),
              copyTo(wholeCopy("Inner 3"), wxID_CANCEL));
    // The root alone: nothing to copy to.
    std::string before = configText();
    EXPECT_EQ((labels{"[ ] R (disabled)"}), copyTo(wholeCopy("R"), wxID_OK));
    EXPECT_EQ(before, configText());
}

// A check box reads "&" as the mark of its keyboard shortcut; the path must show as the tree
// shows it.
TEST_F(copyToFixture, aBoxShowsItsPathWithEveryAmpersand) {
    open(boxSchema,
         R"(<r><box id="R&amp;D"><box id="Rock &amp; Pop"/></box><box id="a&amp;&amp;b"/></r>)");
    EXPECT_EQ((labels{"[x] Box R&D", "[x] Box R&D/Box Rock & Pop", "[ ] Box a&&b (disabled)"}),
              copyTo(wholeCopy("Box a&&b"), wxID_OK, {"Box R&D/Box Rock & Pop"}));
    EXPECT_EQ(R"(<r><box id="R&amp;D"><box id="a&amp;&amp;b"/></box><box id="a&amp;&amp;b"/></r>)",
              stripped(configText()));
}

TEST_F(copyToFixture, propertyCopyWritesTheStoredValueAndAnEmptyOneForAMissingAttribute) {
    open(mainSchema, threeItems);
    ASSERT_TRUE(select("Item /usr"));
    // What was just typed is stored and then copied.
    control<xmlTextCtrl>("Directory")->ChangeValue("/var");
    EXPECT_EQ((labels{"[ ] Item /var (disabled)", "[x] Group/Item /tmp", "[x] Item /etc"}),
              copyTo(propertyCopy("Directory"), wxID_OK));
    EXPECT_EQ(
        R"(<config port="1"><item dir="/var"/><group><item dir="/var" count="2"/></group><item dir="/var"/></config>)",
        stripped(configText()));
    // The labels that show the value follow it.
    EXPECT_EQ((labels{"Item /var", "Group", "Item /var", "<Add item>"}),
              childLabels(tree()->GetRootItem()));
    EXPECT_EQ((labels{"Item /var", "<Insert new node>"}), childLabels(item("Group")));

    // The source has no count: each destination gets an empty one, not none.
    copyTo(propertyCopy("Count"), wxID_OK);
    EXPECT_EQ(
        R"(<config port="1"><item dir="/var"/><group><item dir="/var" count=""/></group><item dir="/var" count=""/></config>)",
        stripped(configText()));
    EXPECT_EQ(tree()->GetFirstChild(tree()->GetRootItem(), cookie), tree()->GetSelection());
}

TEST_F(copyToFixture, aRightClickOnAPropertyLabelOpensItsMenuWithCopyTo) {
    openOnScreen(mainSchema, threeItems);
    ASSERT_TRUE(select("Item /etc"));
    wxStaticText* label = propertyLabel("Directory");
    bool chosen = false;
    EXPECT_EQ(
        (labels{"[x] Item /usr", "[x] Group/Item /tmp", "[ ] Item /etc (disabled)"}),
        copyTo([&] { chosen = rightClickAndChoose(label, wxPoint(3, 3), "Copy to..."); }, wxID_OK));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(
        R"(<config port="1"><item dir="/etc"/><group><item dir="/etc" count="2"/></group><item dir="/etc"/></config>)",
        stripped(configText()));
}

TEST_F(copyToFixture, anElementCopiedIntoItsOwnAncestorOrDescendantIsTheSourceAsItWasBefore) {
    const char* const nested =
        R"(<r><box id="a"><box id="b"><note text="x"/></box></box><box id="c"/></r>)";
    struct nestingCase {
        const char* name;
        const char* source;
        std::set<std::string> destinations;
        const char* result;
        const char* tree;
        const char* selectedAfter;
    } cases[] = {
        {"a destination holds the source",
         "Box b",
         {"Box a", "Box c"},
         R"(<r><box id="b"><note text="x"/></box><box id="b"><note text="x"/></box></r>)",
         "R(Box b(Note x,+),Box b(Note x,+),+)",
         "b"},
        {"a destination lies inside the source",
         "Box a",
         {"Box a/Box b", "Box c"},
         R"(<r><box id="a"><box id="a"><box id="b"><note text="x"/></box></box></box><box id="a"><box id="b"><note text="x"/></box></box></r>)",
         "R(Box a(Box a(Box b(Note x,+),+),+),Box a(Box b(Note x,+),+),+)",
         "a"},
        {"one destination lies inside another",
         "Box c",
         {"Box a", "Box a/Box b"},
         R"(<r><box id="c"/><box id="c"/></r>)",
         "R(Box c(+),Box c(+),+)",
         "c"},
    };
    for (const nestingCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (dialog != nullptr) {
            dialog->Destroy();
        }
        open(boxSchema, nested);
        ASSERT_TRUE(select(c.source));
        // Whatever tries to move the selection while the old items go finds it held.
        wxTreeItemId first = tree()->GetFirstChild(tree()->GetRootItem(), cookie);
        auto mover = [&](wxTreeEvent& event) {
            tree()->SelectItem(first);
            event.Skip();
        };
        tree()->Bind(wxEVT_TREE_DELETE_ITEM, mover);
        copyTo(wholeCopy(c.source), wxID_OK, c.destinations);
        tree()->Unbind(wxEVT_TREE_DELETE_ITEM, mover);
        guiTest::pumpEvents();
        EXPECT_EQ(c.result, stripped(configText()));
        // The tree shows the document as it now is, and the panel its selected element.
        EXPECT_EQ(c.tree, shape(tree()->GetRootItem()));
        EXPECT_EQ(c.selectedAfter, control<xmlTextCtrl>("Id")->GetValue());
        EXPECT_EQ("Box " + std::string(c.selectedAfter),
                  tree()->GetItemText(tree()->GetSelection()).utf8_string());
    }
}

TEST_F(copyToFixture, theDialogShowsEveryCandidateWholeAndALongListScrollsWithinTheScreen) {
    for (int count : {3, 120, 5000}) {
        SCOPED_TRACE(count);
        std::string items;
        for (int i = 0; i < count; ++i) {
            items += "<item dir='/tmp/" + std::to_string(i) + "'/>";
        }
        if (dialog != nullptr) {
            dialog->Destroy();
        }
        open(mainSchema, "<config port='1'>" + items + "</config>");
        wxRect screen = wxDisplay(0u).GetClientArea();
        guiTest::driveNextModal<dataDistributionDialog>([&](dataDistributionDialog& chooser) {
            guiTest::pumpUntil([&] { return chooser.IsShownOnScreen(); });
            guiTest::pumpEvents();
            EXPECT_LE(chooser.GetSize().y, screen.height);
            wxRect client = chooser.GetClientRect();
            for (int id : {wxID_OK, wxID_CANCEL}) {
                EXPECT_TRUE(client.Contains(chooser.FindWindow(id)->GetRect()));
            }
            wxDataViewCtrl* list = chooser.candidateList();
            EXPECT_TRUE(client.Contains(list->GetRect()));
            // Every candidate in tree order, the source first here, unticked and disabled.
            ASSERT_EQ(static_cast<std::size_t>(count), chooser.candidateItems().size());
            for (int row : {0, count / 2, count - 1}) {
                EXPECT_EQ("Item /tmp/" + std::to_string(row), chooser.label(row).utf8_string());
                EXPECT_EQ(row != 0, chooser.isTicked(row));
                EXPECT_EQ(row != 0, chooser.canTick(row));
            }
            // The widest path shows whole: the label column is as wide as its text.
            wxDataViewColumn* labels = list->GetColumn(1);
            int widest = list->GetTextExtent(chooser.label(count - 1)).x;
            EXPECT_GE(labels->GetWidth(), widest);
            EXPECT_LE(list->GetColumn(0)->GetWidth() + widest, list->GetClientSize().x);
            if (count == 3) {
                // A click on a box ticks it off; the source's box does not take a tick.
                wxUIActionSimulator mouse;
                for (int row : {0, 1}) {
                    mouse.MouseMove(guiTest::cellOnScreen(*list, row, 0));
                    mouse.MouseClick();
                    guiTest::pumpEvents();
                }
                EXPECT_TRUE(guiTest::pumpUntil([&] { return !chooser.isTicked(1); }));
                EXPECT_FALSE(chooser.isTicked(0));
            }
            guiTest::click(dynamic_cast<wxButton*>(chooser.FindWindow(wxID_CANCEL)));
        });
        EXPECT_TRUE(command("Item /tmp/0", "Copy to..."));
    }
}

} // namespace

// Where a whole copy would take the configuration deeper than the loader accepts, the place is
// offered greyed, unticked and with a note that says why, so that the copy never makes a file that
// cannot be saved; a property copy changes no depth and may go anywhere.
TEST_F(copyToFixture, aWholeCopyIsNotOfferedWhereItWouldNestTooDeep) {
    // The source spans two levels; a chain of boxes reaches the deepest level the loader takes.
    std::string chain, ends, path;
    std::vector<std::string> chainPaths;
    for (int level = 2; level <= 100; ++level) {
        chain += "<box id=\"" + std::to_string(level) + "\">";
        ends += "</box>";
        path += (path.empty() ? "" : "/") + std::string("Box ") + std::to_string(level);
        chainPaths.push_back(path);
    }
    open(boxSchema, "<r><box id=\"s\"><box id=\"t\"/></box>" + chain + ends + "</r>");
    const std::string fits = chainPaths[chainPaths.size() - 2]; // at level 99: 100 with the copy
    const std::string deepest = chainPaths.back();              // at level 100: 101 with it

    struct copyCase {
        const char* name;
        std::function<void()> trigger;
        bool deepestOffered;
    };
    const copyCase cases[] = {
        {"the whole element", wholeCopy("Box s"), false},
        {"one property", propertyCopy("Id"), true},
    };
    ASSERT_TRUE(select("Box s"));
    for (const copyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> offered;
        bool noted = false;
        guiTest::driveNextModal<dataDistributionDialog>([&](dataDistributionDialog& chooser) {
            for (std::size_t row = 0; row < chooser.candidateItems().size(); ++row) {
                std::string label = chooser.label(row).utf8_string();
                offered[label] = std::string(chooser.isTicked(row) ? "ticked" : "unticked") +
                                 (chooser.canTick(row) ? "" : ", disabled");
                if (label == deepest) {
                    EXPECT_EQ(chooser.tick(row, true), c.deepestOffered) << "a click on its box";
                }
            }
            for (wxWindow* w : chooser.GetChildren()) {
                auto* text = dynamic_cast<wxStaticText*>(w);
                noted = noted || (text && text->GetLabelText().StartsWith("Greyed places"));
            }
            if (!c.deepestOffered) {
                // Scrolled to the deepest places, where the rows turn grey.
                chooser.candidateList()->EnsureVisible(
                    static_cast<wxDataViewVirtualListModel*>(chooser.candidateList()->GetModel())
                        ->GetItem(static_cast<unsigned>(chooser.candidateItems().size() - 1)));
                EXPECT_TRUE(guiTest::pumpUntil([&] { return chooser.IsShownOnScreen(); }));
                // Paths wider than the screen give up their middle instead of their ends, where
                // the deep places differ.
                wxDataViewCtrl* list = chooser.candidateList();
                EXPECT_LE(list->GetColumn(0)->GetWidth() + list->GetColumn(1)->GetWidth(),
                          list->GetClientSize().x);
                scratchFolder pictures;
                EXPECT_TRUE(guiTest::saveScreenshot(
                    chooser, guiTest::screenshotFolder(pictures.path()) + "/copy-to-too-deep.png"));
            }
            guiTest::click(dynamic_cast<wxButton*>(chooser.FindWindow(wxID_CANCEL)));
        });
        c.trigger();
        EXPECT_EQ(offered["Box s"], "unticked, disabled");
        EXPECT_EQ(offered["Box s/Box t"], "ticked");
        EXPECT_EQ(offered[fits], "ticked");
        EXPECT_EQ(offered[deepest], c.deepestOffered ? "ticked" : "unticked, disabled");
        EXPECT_EQ(noted, !c.deepestOffered) << "the note says why places are greyed";
    }

    // OK with every place that is offered: the configuration keeps within the depth and saves.
    copyTo(wholeCopy("Box s"), wxID_OK, {fits});
    EXPECT_EQ(elementHeight(config.GetRoot()), 100u);
    scratchFolder saved;
    fileSaveResult result = saveXmlFile(config, saved / "qv.xml");
    EXPECT_TRUE(result.saved) << result.reason;
}

// The title of the dialog shows whole on a title bar: the dialog is wider than the title in bold,
// with room for a window button on either side, also when its paths are short.
TEST_F(copyToFixture, theDialogIsWideEnoughForItsTitle) {
    open(mainSchema, threeItems);
    guiTest::driveNextModal<dataDistributionDialog>([&](dataDistributionDialog& chooser) {
        guiTest::pumpUntil([&] { return chooser.IsShownOnScreen(); });
        int titleWidth = 0;
        wxFont bold = chooser.GetFont().Bold();
        chooser.GetTextExtent(chooser.GetTitle(), &titleWidth, nullptr, nullptr, nullptr, &bold);
        // A title bar's close button is about two lines of text high and as wide.
        EXPECT_GE(chooser.GetSize().x, titleWidth + 2 * 2 * chooser.GetCharHeight());
        guiTest::click(dynamic_cast<wxButton*>(chooser.FindWindow(wxID_CANCEL)));
    });
    EXPECT_TRUE(command("Item /usr", "Copy to..."));
}
