/*
 * Exercises the editor's structural commands (insert, replace and delete, from the item panel and
 * from the tree's context menu) against the shared main schema and small schemas written inline.
 * Each test opens the fixture on a schema and a configuration, selects a tree item by its label,
 * picks an entry of the panel's choice list, then clicks a panel button or sends a menu command.
 * It then checks the tree's labels, the selection, the first line of the shown panel, and the
 * configuration text as compacted by stripped. A menu command acts on the item its menu was built
 * for, which need not be the selected one.
 */
#include "editorTesting.h"
#include "testSchemas.h"

#include <memory>
#include <wx/clipbrd.h>
#include <wx/menu.h>

namespace {

using labels = std::vector<std::string>;

// The group's placeholder offers the item definition under its new-item-label. The made element
// gets an empty value for each property without a creation value and 5 for count, in the schema's
// property order. So its label pattern Item ${dir} becomes Item followed by nothing.
TEST_F(editorFixture, insertFromADefinitionFillsCreationValuesBeforeThePlaceholder) {
    open(mainSchema, R"(<config port="1"><group/></config>)");
    ASSERT_TRUE(select("<Insert new node>"));
    choose("Plain item");
    guiTest::click(button("Insert"));
    EXPECT_EQ((labels{"Item ", "<Insert new node>"}), childLabels(item("Group")));
    // The new item is selected and shows its panel.
    EXPECT_EQ("Item ", tree()->GetItemText(tree()->GetSelection()).utf8_string());
    EXPECT_EQ("5", control<xmlTextCtrl>("Count")->GetValue());
    EXPECT_EQ(R"(<config port="1"><group><item dir="" file="" count="5"/></group></config>)",
              stripped(configText()));
}

// Pair is a strict sequence of one child from set left and one from set right. Left has only the
// leaf definition, so that leaf takes the creation value new. Right's default-type template
// supplies the second leaf as written.
TEST_F(editorFixture, insertOfAStrictElementMakesItsChildrenFromDefaultsAndFirstDefinitions) {
    open(mainSchema, R"(<config port="1"/>)");
    ASSERT_TRUE(select("<Add item>"));
    choose("Pair");
    guiTest::click(button("Insert"));
    EXPECT_EQ((labels{"Leaf new", "Leaf from template"}), childLabels(item("Pair")));
    EXPECT_EQ(R"(<config port="1"><pair><leaf n="new"/><leaf n="from template"/></pair></config>)",
              stripped(configText()));
    // A new sequence element gets its own placeholder.
    ASSERT_TRUE(select("<Add item>"));
    choose("Group");
    guiTest::click(button("Insert"));
    // The group shows the default placeholder label, since only the root names its own through
    // new-node-creation-label.
    EXPECT_EQ((labels{"<Insert new node>"}), childLabels(item("Group")));
}

// The copy lands after the existing item and before the placeholder. It keeps count 7 and gains
// neither file nor the creation value 5, unlike an insert from the item definition.
TEST_F(editorFixture, insertFromATemplateCopiesItWithoutCreationValues) {
    open(mainSchema, R"(<config port="1"><item dir="/usr"/></config>)");
    ASSERT_TRUE(select("<Add item>"));
    choose("Ready item");
    guiTest::click(button("Insert"));
    EXPECT_EQ((labels{"Item /usr", "Item /ready", "<Add item>"}),
              childLabels(tree()->GetRootItem()));
    EXPECT_EQ(R"(<config port="1"><item dir="/usr"/><item dir="/ready" count="7"/></config>)",
              stripped(configText()));
    // The template in the schema is untouched.
    EXPECT_NE(std::string::npos, xmlText(schema).find(R"(<item dir="/ready" count="7"/>)"));
}

// Picking the entries Items or Templates counts as no choice as well, so the same message shows
// each time and the configuration text stays as it was.
TEST_F(editorFixture, insertAndReplaceWithoutAChoiceShowTheirMessagesAndChangeNothing) {
    open(mainSchema, mainConfig);
    std::string before = configText();
    ASSERT_TRUE(select("<Add item>"));
    const char* const insertMessage = "You need to select one of the items or templates to insert.";
    wxTEST_DIALOG(guiTest::click(button("Insert")),
                  errorBox("Configuration editor", insertMessage));
    choose("Items");
    wxTEST_DIALOG(guiTest::click(button("Insert")),
                  errorBox("Configuration editor", insertMessage));
    ASSERT_TRUE(select("Item /usr"));
    choose("Templates");
    wxTEST_DIALOG(guiTest::click(button("Replace this item")),
                  errorBox("Configuration editor", "You need to select one of the items or "
                                                   "templates to replace the current item with."));
    EXPECT_EQ(before, configText());
}

// The Count field holds text that is no number, yet the replace goes through without a message:
// the edit is dropped together with the replaced item.
TEST_F(editorFixture, replaceKeepsThePositionAndShowsTheNewPanel) {
    open(mainSchema, R"(<config port="1"><item dir="/usr"/><item dir="/tmp"/><group/></config>)");
    ASSERT_TRUE(select("Item /usr"));
    control<xmlTextCtrl>("Count")->ChangeValue("not stored");
    choose("Group");
    guiTest::click(button("Replace this item"));
    EXPECT_EQ((labels{"Group", "Item /tmp", "Group", "<Add item>"}),
              childLabels(tree()->GetRootItem()));
    EXPECT_EQ(R"(<config port="1"><group/><item dir="/tmp"/><group/></config>)",
              stripped(configText()));
    // The replacement keeps its place as the root's first child and is selected; being a group, it
    // gains its own placeholder.
    wxTreeItemIdValue cookie;
    wxTreeItemId first = tree()->GetFirstChild(tree()->GetRootItem(), cookie);
    EXPECT_EQ(first, tree()->GetSelection());
    EXPECT_EQ((labels{"<Insert new node>"}), childLabels(first));
    EXPECT_EQ("text:Group", panel().front());

    // Replaced again by a template, the element below it goes too.
    choose("Ready item");
    // The same tree item is reused: the template removes the group's placeholder and the panel
    // shows the template's count.
    guiTest::click(button("Replace this item"));
    EXPECT_EQ(
        R"(<config port="1"><item dir="/ready" count="7"/><item dir="/tmp"/><group/></config>)",
        stripped(configText()));
    EXPECT_TRUE(childLabels(first).empty());
    EXPECT_EQ("7", control<xmlTextCtrl>("Count")->GetValue());
}

// A new element is labelled with the values it was made with, as its panel shows them.
TEST_F(editorFixture, aReplacementIsLabelledWithTheValuesItWasMadeWith) {
    // Leaf ${n} is the leaf definition's entry, shown by its label pattern since it has no
    // new-item-label. The made leaf's n is the creation value new, so the tree label and the N
    // field agree.
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Leaf 1"));
    choose("Leaf ${n}");
    guiTest::click(button("Replace this item"));
    EXPECT_EQ((labels{"Leaf new", "Leaf 2"}), childLabels(item("Pair")));
    EXPECT_EQ("Leaf new", tree()->GetItemText(tree()->GetSelection()).utf8_string());
    EXPECT_EQ("new", control<xmlTextCtrl>("N")->GetValue());
}

// With the root element itself replaced by the template B ready, the tree's root becomes B 1 with
// the template's two C children and a fresh placeholder, and stays selected.
TEST_F(editorFixture, replacingTheRootRebuildsTheWholeTree) {
    open(R"(<schema root-set="r">
        <node name="a" label="A" children="sequence" child-set="s"><in set="r"/></node>
        <node name="b" label="B ${v}" children="sequence" child-set="s"><in set="r"/>
          <property name="v"/></node>
        <node name="c" label="C"><in set="s"/></node>
        <template set-name="r" label="B ready"><b v="1"><c/><c/></b></template></schema>)",
         "<a><c/></a>");
    ASSERT_TRUE(select("A"));
    choose("B ready");
    guiTest::click(button("Replace this item"));
    EXPECT_EQ(R"(<b v="1"><c/><c/></b>)", stripped(configText()));
    wxTreeItemId root = tree()->GetRootItem();
    EXPECT_EQ("B 1", tree()->GetItemText(root).utf8_string());
    EXPECT_EQ((labels{"C", "C", "<Insert new node>"}), childLabels(root));
    EXPECT_EQ(root, tree()->GetSelection());
}

// The invalid Count text goes with the item without being validated. The root's panel then opens
// with its caption, whose backslash-n from the schema shows as a line break.
TEST_F(editorFixture, deleteFromThePanelSelectsTheParent) {
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Item /tmp"));
    control<xmlTextCtrl>("Count")->ChangeValue("not even valid");
    guiTest::click(button("Delete this item"));
    EXPECT_EQ((labels{"Item /usr", "Pair", "Group", "<Add item>"}),
              childLabels(tree()->GetRootItem()));
    EXPECT_EQ(tree()->GetRootItem(), tree()->GetSelection());
    EXPECT_EQ("text:Main\nsettings", panel().front());
    EXPECT_EQ(std::string::npos, configText().find("/tmp"));
}

TEST_F(editorFixture, contextMenuOffersCutAndDeleteOnlyWhereDeletionIsAllowed) {
    open(mainSchema, mainConfig);
    {
        // Nothing that could be pasted.
        wxClipboardLocker open;
        // Plain text on the clipboard is nothing the editor can paste, so Paste stays disabled in
        // every menu below.
        wxTheClipboard->SetData(new wxTextDataObject("A plain sentence."));
    }
    // Deletion is allowed for an item of the root's sequence, but not for the root (labelled
    // Config T from its title) nor for a leaf of the strict pair; the placeholder offers only
    // Paste.
    struct menuCase {
        const char* item;
        labels entries;
        bool deleteEnabled;
    } cases[] = {
        {"Item /usr", {"Cut", "Copy", "Copy to...", "Paste", "Delete"}, true},
        {"Config T", {"Cut", "Copy", "Copy to...", "Paste", "Delete"}, false},
        {"Leaf 1", {"Cut", "Copy", "Copy to...", "Paste", "Delete"}, false},
        {"<Add item>", {"Paste"}, false},
    };
    for (const menuCase& c : cases) {
        SCOPED_TRACE(c.item);
        std::unique_ptr<wxMenu> menu(dialog->buildItemMenu(item(c.item)));
        ASSERT_TRUE(menu);
        labels entries;
        for (wxMenuItem* entry : menu->GetMenuItems()) {
            entries.push_back(entry->GetItemLabelText().utf8_string());
            int id = entry->GetId();
            // Cut follows the same rule as Delete.
            if (id == deleteCommandId || id == cutCommandId) {
                EXPECT_EQ(c.deleteEnabled, entry->IsEnabled()) << entries.back();
            } else {
                // Every other entry is enabled, except Paste.
                EXPECT_EQ(id != pasteCommandId, entry->IsEnabled()) << entries.back();
            }
        }
        EXPECT_EQ(c.entries, entries);
    }
}

// The menu is built for Item /usr inside the group while Item /tmp is selected. The delete removes
// Item /usr, moves the selection to its parent Group and gives the group its placeholder back.
TEST_F(editorFixture, contextMenuDeleteOfAnUnrelatedItemShowsTheParentsPanel) {
    open(mainSchema, R"(<config port="1"><group><item dir="/usr"/></group><item dir="/tmp"/>
        </config>)");
    ASSERT_TRUE(select("Item /tmp"));
    control<xmlTextCtrl>("Count")->ChangeValue("x"); // never validated nor stored
    std::unique_ptr<wxMenu> menu(dialog->buildItemMenu(item("Item /usr")));
    wxCommandEvent command(wxEVT_MENU, deleteCommandId);
    dialog->ProcessWindowEvent(command);
    EXPECT_EQ(item("Group"), tree()->GetSelection());
    EXPECT_EQ((labels{"<Insert new node>"}), childLabels(item("Group")));
    EXPECT_EQ("text:Group", panel().front());
    EXPECT_EQ(R"(<config port="1"><group/><item dir="/tmp"/></config>)", stripped(configText()));
}

// The outer group is deleted while the inner item's panel shows an invalid Count. The selection
// falls back to the root, not to the deleted group.
TEST_F(editorFixture, deletingAnAncestorOfTheShownPanelNeverReachesItsElements) {
    open(mainSchema, R"(<config port="1"><group><group><item dir="/usr"/></group></group>
        </config>)");
    wxTreeItemIdValue cookie;
    wxTreeItemId outer = tree()->GetFirstChild(tree()->GetRootItem(), cookie);
    ASSERT_TRUE(select("Item /usr"));
    control<xmlTextCtrl>("Count")->ChangeValue("not a number");
    std::unique_ptr<wxMenu> menu(dialog->buildItemMenu(outer));
    wxCommandEvent command(wxEVT_MENU, deleteCommandId);
    dialog->ProcessWindowEvent(command);
    // Whatever the tree does in its idle time afterwards reaches only living items.
    guiTest::pumpEvents();
    EXPECT_EQ(tree()->GetRootItem(), tree()->GetSelection());
    EXPECT_EQ(R"(<config port="1"/>)", stripped(configText()));
    EXPECT_EQ("text:Main\nsettings", panel().front());
}

// Loop is a strict sequence needing a child from set s, which holds only loop itself, and one from
// set t. T's own children come from s and from a set holding only an empty template. Each loop
// still gets p from its creation value.
TEST_F(editorFixture, definitionWhoseMandatoryChildLeadsBackToItselfIsMadeOnce) {
    open(R"(<schema root-set="r">
        <node name="r" label="R" children="sequence" child-set="s"><in set="r"/></node>
        <node name="loop" label="Loop" children="strict-sequence"><in set="s"/>
          <property name="p" creation-value="v"/><child from-set="s"/><child from-set="t"/></node>
        <node name="t" label="T" children="strict-sequence"><in set="t"/>
          <child from-set="s"/><child from-set="empty"/></node>
        <template set-name="empty" label="Nothing"/>
        </schema>)",
         "<r/>");
    ASSERT_TRUE(select("<Insert new node>"));
    choose("Loop");
    guiTest::click(button("Insert"));
    // The loop's first child would be another loop, forever: the repeated one stays bare; the
    // set without anything to make a child from adds no child.
    EXPECT_EQ(R"(<r><loop p="v"><loop p="v"/><t><loop p="v"/></t></loop></r>)",
              stripped(configText()));
}

// Set s defines no stray node, so the copied element stays in the configuration but shows as an
// unknown item whose panel has no controls.
TEST_F(editorFixture, templateWhoseContentTheSetDoesNotDefineBecomesAnUnknownItem) {
    open(R"(<schema root-set="r">
        <node name="r" label="R" children="sequence" child-set="s"><in set="r"/></node>
        <template set-name="s" label="Stray"><stray/></template></schema>)",
         "<r/>");
    ASSERT_TRUE(select("<Insert new node>"));
    choose("Stray");
    guiTest::click(button("Insert"));
    EXPECT_EQ((labels{"<unknown>", "<Insert new node>"}), childLabels(tree()->GetRootItem()));
    EXPECT_TRUE(panel().empty());
    EXPECT_EQ("<r><stray/></r>", stripped(configText()));
}

} // namespace
