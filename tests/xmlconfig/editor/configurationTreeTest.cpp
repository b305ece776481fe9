#include "editorTesting.h"
#include "testSchemas.h"

#include <wx/uiaction.h>

namespace {

using labels = std::vector<std::string>;

TEST_F(editorFixture, treeShowsSubstitutedLabelsWithThePlaceholderLastAndStrictLimits) {
    open(mainSchema, mainConfig);
    wxTreeItemId root = tree()->GetRootItem();
    EXPECT_EQ("Config T", tree()->GetItemText(root).utf8_string());
    // Three leaves under a pair with two entries: two items; no placeholder under a strict pair.
    EXPECT_EQ((labels{"Item /usr", "Item /tmp", "Pair", "Group", "<Add item>"}), childLabels(root));
    EXPECT_EQ((labels{"Leaf 1", "Leaf 2"}), childLabels(item("Pair")));
    EXPECT_EQ((labels{"<Insert new node>"}), childLabels(item("Group")));
    // expand="true" opens the root; the group, without it, stays closed.
    EXPECT_TRUE(tree()->IsExpanded(root));
    EXPECT_FALSE(tree()->IsExpanded(item("Group")));
}

TEST_F(editorFixture, strictParentWithFewerChildrenThanEntriesShowsOnlyThose) {
    open(mainSchema, R"(<config port="1"><pair><leaf n="only"/></pair></config>)");
    EXPECT_EQ((labels{"Leaf only"}), childLabels(item("Pair")));
}

TEST_F(editorFixture, nodesWithoutDefinitionAreUnknownItemsWithoutPanelOrOperations) {
    open(mainSchema, R"(<config port="1"><item dir="/usr"/><mystery a="1"><item/></mystery>
        <!-- a note --><item dir="/tmp"/>text<pair><!--x--><leaf n="2"/></pair></config>)");
    wxTreeItemId root = tree()->GetRootItem();
    EXPECT_EQ((labels{"Item /usr", "<unknown>", "<unknown>", "Item /tmp", "<unknown>", "Pair",
                      "<Add item>"}),
              childLabels(root));
    // The unknown element shows nothing of its own children.
    wxTreeItemId mystery = tree()->GetNextSibling(item("Item /usr"));
    EXPECT_FALSE(tree()->ItemHasChildren(mystery));
    EXPECT_EQ((labels{"<unknown>", "Leaf 2"}), childLabels(item("Pair")));

    ASSERT_TRUE(select(mystery));
    EXPECT_TRUE(panel().empty());
    EXPECT_EQ(nullptr, dialog->buildItemMenu(mystery));
    EXPECT_FALSE(dialog->canReplace(mystery));
    EXPECT_FALSE(dialog->canDelete(mystery));

    // Positions still match: inserting before the placeholder appends after the text node, and
    // the item after the comment shows the element after it.
    ASSERT_TRUE(select("<Add item>"));
    choose("Plain item");
    guiTest::click(button("Insert"));
    wxXmlNode* previous = nullptr;
    wxXmlNode* last = config.GetRoot()->GetChildren();
    while (last->GetNext() != nullptr) {
        previous = last;
        last = last->GetNext();
    }
    EXPECT_EQ("item", last->GetName());
    EXPECT_EQ("pair", previous->GetName());
    ASSERT_TRUE(select("Item /tmp"));
    control<xmlTextCtrl>("Count")->ChangeValue("9");
    ASSERT_TRUE(select(mystery));
    EXPECT_NE(std::string::npos, configText().find(R"(<item dir="/tmp" count="9"/>)"));
}

// The toolkit names text nodes "text" and comments "comment": definitions of those names describe
// elements only.
TEST_F(editorFixture, textAndCommentNodesAreUnknownWhateverTheSchemaDefines) {
    open(R"(<schema root-set="r"><node name="r" children="sequence" child-set="s"><in set="r"/>
        </node><node name="pair" children="strict-sequence"><in set="s"/><child from-set="s"/>
        <child from-set="s"/></node>
        <node name="text" label="Text element"><in set="s"/><property name="a"/></node>
        <node name="comment" label="Comment element"><in set="s"/><property name="a"/></node>
        </schema>)",
         R"(<r>words<!--note--><text a="1"/><pair><!--x--><comment a="2"/></pair></r>)");
    wxTreeItemId root = tree()->GetRootItem();
    EXPECT_EQ((labels{"<unknown>", "<unknown>", "Text element", "pair", "<Insert new node>"}),
              childLabels(root));
    wxTreeItemIdValue cookie;
    wxTreeItemId words = tree()->GetFirstChild(root, cookie);
    wxTreeItemId note = tree()->GetNextSibling(words);
    wxTreeItemId pair = tree()->GetPrevSibling(tree()->GetLastChild(root));
    EXPECT_EQ((labels{"<unknown>", "Comment element"}), childLabels(pair));
    for (wxTreeItemId node : {words, note, tree()->GetFirstChild(pair, cookie)}) {
        ASSERT_TRUE(select(node));
        EXPECT_TRUE(panel().empty());
        EXPECT_EQ(nullptr, dialog->buildItemMenu(node));
        EXPECT_FALSE(dialog->canReplace(node));
    }
}

TEST_F(editorFixture, choiceTreeListsTemplatesThenDefinitionsWithTheirNewItemLabels) {
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("<Add item>"));
    wxTreeCtrl* choices = dialog->shownChoiceTree();
    ASSERT_NE(nullptr, choices);
    wxTreeItemId hidden = choices->GetRootItem();
    EXPECT_EQ((labels{"Templates", "Items"}), childLabels(hidden, choices));
    // The template without content is not offered: it has nothing to insert.
    EXPECT_EQ((labels{"Ready item"}), childLabels(item("Templates", choices), choices));
    // A definition's label is shown unsubstituted, or its new-item-label.
    EXPECT_EQ((labels{"Plain item", "Pair", "Group"}),
              childLabels(item("Items", choices), choices));
    EXPECT_TRUE(choices->IsExpanded(item("Items", choices)));

    // A set without templates has only "Items"; a set known only by templates an empty "Items".
    ASSERT_TRUE(select("Leaf 1"));
    EXPECT_EQ((labels{"Items"}),
              childLabels(dialog->shownChoiceTree()->GetRootItem(), dialog->shownChoiceTree()));
    dialog->Destroy();
    schema = wxXmlDocument();
    open(R"(<schema root-set="r"><node name="r" children="sequence" child-set="t"><in set="r"/>
        </node><template set-name="t" label="Only"><x/></template></schema>)",
         "<r/>");
    ASSERT_TRUE(select("<Insert new node>"));
    choices = dialog->shownChoiceTree();
    EXPECT_EQ((labels{"Templates", "Items"}), childLabels(choices->GetRootItem(), choices));
    EXPECT_EQ((labels{"Only"}), childLabels(item("Templates", choices), choices));
    EXPECT_TRUE(childLabels(item("Items", choices), choices).empty());
}

TEST_F(editorFixture, itemPathLabelLeavesOutTheRoot) {
    open(mainSchema, mainConfig);
    EXPECT_EQ("Pair/Leaf 2", itemPathLabel(tree(), item("Leaf 2")).utf8_string());
    EXPECT_EQ("Pair", itemPathLabel(tree(), item("Pair")).utf8_string());
    EXPECT_EQ("Config T", itemPathLabel(tree(), tree()->GetRootItem()).utf8_string());
}

TEST_F(editorFixture, labelIsRefreshedAfterThePanelIsStored) {
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Item /usr"));
    control<xmlTextCtrl>("Directory")->ChangeValue("/");
    ASSERT_TRUE(select("Pair"));
    EXPECT_TRUE(item("Item /").IsOk());
    EXPECT_FALSE(item("Item /usr").IsOk());
}

// A value with a line break (a name pasted with one) is shown on one line, with a mark where the
// break is: otherwise the tree would make every row as high as two lines. The element keeps the
// value, also after its panel has been stored.
TEST_F(editorFixture, aLineBreakInAValueKeepsEveryRowOneLineHigh) {
    struct breakCase {
        const char* stored;
        const char* shown;
    };
    const breakCase cases[] = {
        {"a&#10;b", "Config a\u21B5b"},
        {"c&#13;&#10;d", "Config c\u21B5d"},
        {"e&#13;f", "Config e\u21B5f"},
        {"g&#x2028;h&#x2029;i", "Config g\u21B5h\u21B5i"},
    };
    for (const breakCase& c : cases) {
        SCOPED_TRACE(c.stored);
        open(mainSchema, std::string(R"(<config port="1" title=")") + c.stored +
                             R"("><item dir="/usr"/></config>)");
        const std::string text = configText();
        const std::string shown = wxString(c.shown).utf8_string();
        EXPECT_EQ(shown, tree()->GetItemText(tree()->GetRootItem()).utf8_string());
        for (wxTreeItemId each : {tree()->GetRootItem(), item("Item /usr")}) {
            wxRect row;
            ASSERT_TRUE(tree()->GetBoundingRect(each, row));
            EXPECT_LT(row.height, 2 * tree()->GetCharHeight()) << tree()->GetItemText(each);
        }
        // Shown in its panel and stored again, the value is as it was.
        ASSERT_TRUE(select(shown));
        ASSERT_TRUE(select("Item /usr"));
        EXPECT_EQ(text, configText());
        EXPECT_TRUE(item(shown).IsOk());
        dialog->Destroy();
        guiTest::pumpEvents();
    }
}

// Moves the real mouse onto a point of the tree and waits until the tooltip shows the text.
bool hover(wxTreeCtrl* tree, wxPoint point, const std::string& tooltip) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(tree->ClientToScreen(point));
    return guiTest::pumpUntil([&] { return tree->GetToolTipText().utf8_string() == tooltip; });
}

wxPoint labelCentre(wxTreeCtrl* tree, wxTreeItemId item) {
    wxRect rect;
    tree->GetBoundingRect(item, rect, true);
    return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
}

TEST_F(editorFixture, tooltipsFollowTheMouseOverTheLabels) {
    open(mainSchema, mainConfig);
    dialog->Move(0, 0);
    dialog->Raise();
    guiTest::pumpUntil([&] { return dialog->IsShownOnScreen(); });
    wxTreeCtrl* t = tree();
    EXPECT_TRUE(hover(t, labelCentre(t, t->GetRootItem()), "Root tip"));
    // Without tooltip the comment, substituted and unescaped.
    EXPECT_TRUE(hover(t, labelCentre(t, item("Item /usr")), "Item comment\t/usr"));
    // A placeholder's own tooltip, unescaped but not substituted, or the fixed one.
    t->Expand(item("Group"));
    guiTest::pumpEvents();
    EXPECT_TRUE(hover(t, labelCentre(t, item("<Insert new node>")), "Add\nhere ${dir}"));
    EXPECT_TRUE(hover(t, labelCentre(t, item("<Add item>")),
                      "Click here, select an option and push `Insert' to add a new node."));
    // Below the last item: no label, no tooltip.
    wxRect last;
    t->GetBoundingRect(item("<Add item>"), last, true);
    EXPECT_TRUE(hover(t, wxPoint(last.x + 2, last.GetBottom() + 30), ""));

    // Hovering a choice tree never changes a tooltip.
    ASSERT_TRUE(select("<Add item>"));
    ASSERT_TRUE(hover(t, labelCentre(t, item("Group")), "Group tip"));
    wxTreeCtrl* choices = dialog->shownChoiceTree();
    wxUIActionSimulator mouse;
    mouse.MouseMove(choices->ClientToScreen(labelCentre(choices, item("Pair", choices))));
    guiTest::pumpEvents();
    EXPECT_EQ("Group tip", t->GetToolTipText().utf8_string());
    EXPECT_EQ("", choices->GetToolTipText().utf8_string());
}

} // namespace
