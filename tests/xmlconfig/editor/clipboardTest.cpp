#include "clipboardTesting.h"
#include "testSchemas.h"

namespace {

using labels = std::vector<std::string>;

const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST_F(clipboardFixture, copyPutsTheElementAloneOnTheClipboardAndLeavesTheConfigurationAsItWas) {
    open(mainSchema, threeItems);
    std::string before = savedText();
    ASSERT_TRUE(select("Item /usr"));
    ASSERT_TRUE(command("Group", "Copy"));
    EXPECT_EQ(std::string(declaration) + "<group>\n  <item dir=\"/tmp\" count=\"2\"/>\n</group>\n",
              outsideRead());
    EXPECT_EQ(before, savedText());
    EXPECT_EQ((labels{"Item /usr", "Group", "Item /etc", "<Add item>"}),
              childLabels(tree()->GetRootItem()));
}

TEST_F(clipboardFixture, aRightClickOnATreeItemOpensItsMenuWhoseCopyAnOutsideClientReads) {
    openOnScreen(mainSchema, threeItems);
    wxRect label;
    tree()->GetBoundingRect(item("Item /etc"), label, true);
    ASSERT_TRUE(rightClickAndChoose(tree(), label.GetPosition() + label.GetSize() / 2, "Copy"));
    EXPECT_EQ(std::string(declaration) + "<item dir=\"/etc\"/>\n", outsideRead());
}

TEST_F(clipboardFixture, textThatAnOutsideClientOffersInEitherFormatIsPastedWithEveryCharacter) {
    open(mainSchema, R"(<config port="1"/>)");
    // xclip offers its text only in the format asked for, as many programs offer only one.
    outsideWrite(R"(<item dir="/Stüdio €5 日本"/>)", "UTF8_STRING");
    ASSERT_TRUE(command("<Add item>", "Paste"));
    outsideWrite(R"(<item dir="/plain"/>)", "STRING");
    ASSERT_TRUE(command("<Add item>", "Paste"));
    EXPECT_EQ(R"(<config port="1"><item dir="/Stüdio €5 日本"/><item dir="/plain"/></config>)",
              stripped(configText()));
    // And out again, copied by the editor and read by the outside client.
    ASSERT_TRUE(command("Item /Stüdio €5 日本", "Copy"));
    EXPECT_EQ(std::string(declaration) + "<item dir=\"/Stüdio €5 日本\"/>\n", outsideRead());
}

TEST_F(clipboardFixture, pasteIsOfferedOnlyForXmlThatConformsToADefinitionOfTheAllowedSet) {
    open(mainSchema, mainConfig);
    auto groups = [](int levels) {
        std::string nested;
        for (int level = 0; level < levels; ++level) {
            nested = "<group>" + nested + "</group>";
        }
        return nested;
    };
    std::string tooDeep = groups(150);
    struct pasteCase {
        std::string clipboard;
        const char* target;
        bool offered;
    } cases[] = {
        {"A plain sentence on the clipboard.", "<Add item>", false},
        {"<item dir='/x'>", "<Add item>", false},
        {"<item dir='/x'/>", "<Add item>", true},
        {"<item dir='/x'/>", "Item /usr", true},
        // The set of the left leaf defines no item.
        {"<item dir='/x'/>", "Leaf 1", false},
        {"<leaf n='z'/>", "Leaf 1", true},
        // Defined there, but without its required property.
        {"<leaf/>", "Leaf 1", false},
        // A strict sequence needs each of its children, each from its own set.
        {"<pair><leaf n='1'/></pair>", "<Add item>", false},
        {"<pair><leaf n='1'/><group/></pair>", "<Add item>", false},
        {"<pair><leaf n='1'/><leaf n='2'/></pair>", "Pair", true},
        // Every descendant of a sequence must conform too.
        {"<group><item/><leaf n='1'/></group>", "<Insert new node>", false},
        {"<group><item/><group/></group>", "<Insert new node>", true},
        {"<config port='1' secret=''/>", "Config T", true},
        {"<config secret=''/>", "Config T", false},
        {tooDeep, "<Add item>", false},
        // The document may not become deeper than the loader takes (the root is one level, the
        // group of the configuration a second).
        {groups(99), "<Add item>", true},
        {groups(99), "Group", true},
        {groups(99), "<Insert new node>", false},
        {groups(100), "<Add item>", false},
        {groups(98), "<Insert new node>", true},
    };
    for (const pasteCase& c : cases) {
        SCOPED_TRACE(c.clipboard + " on " + c.target);
        outsideWrite(c.clipboard);
        labels entries = menuOf(item(c.target));
        EXPECT_EQ(c.offered ? "Paste" : "[Paste]", entries.at(entries.size() == 1 ? 0 : 3));
    }
}

TEST_F(clipboardFixture, pasteBeforeAPlaceholderInsertsAtItsPositionTwiceFromOneCopy) {
    open(mainSchema, threeItems);
    ASSERT_TRUE(select("Item /usr"));
    ASSERT_TRUE(command("Item /etc", "Copy"));
    ASSERT_TRUE(command("<Insert new node>", "Paste"));
    ASSERT_TRUE(command("<Insert new node>", "Paste"));
    EXPECT_EQ((labels{"Item /tmp", "Item /etc", "Item /etc", "<Insert new node>"}),
              childLabels(item("Group")));
    EXPECT_EQ(
        R"(<config port="1"><item dir="/usr"/><group><item dir="/tmp" count="2"/><item dir="/etc"/><item dir="/etc"/></group><item dir="/etc"/></config>)",
        stripped(configText()));
    EXPECT_EQ(item("Item /usr"), tree()->GetSelection());

    // On the selected placeholder, the new item takes the selection and shows its panel.
    ASSERT_TRUE(select("<Add item>"));
    ASSERT_TRUE(command("<Add item>", "Paste"));
    wxTreeItemId root = tree()->GetRootItem();
    EXPECT_EQ((labels{"Item /usr", "Group", "Item /etc", "Item /etc", "<Add item>"}),
              childLabels(root));
    EXPECT_EQ(tree()->GetPrevSibling(tree()->GetLastChild(root)), tree()->GetSelection());
    EXPECT_EQ("/etc", control<xmlTextCtrl>("Directory")->GetValue());
}

TEST_F(clipboardFixture, pasteOnAnElementReplacesItInPlaceAndShowsItsPanelAgain) {
    open(mainSchema, threeItems);
    outsideWrite(R"(<item dir="/var" count="9"/>)");
    ASSERT_TRUE(select("Item /usr"));
    wxTreeItemId first = tree()->GetSelection();
    // What the panel holds belongs to the element that goes: it is neither checked nor stored.
    control<xmlTextCtrl>("Count")->ChangeValue("not a number");
    ASSERT_TRUE(command(first, "Paste"));
    EXPECT_EQ(first, tree()->GetSelection());
    EXPECT_EQ("Item /var", tree()->GetItemText(first));
    EXPECT_EQ("9", control<xmlTextCtrl>("Count")->GetValue());
    // The clipboard is read again for the next paste.
    ASSERT_TRUE(command(first, "Paste"));
    EXPECT_EQ(first, tree()->GetSelection());
    EXPECT_EQ("9", control<xmlTextCtrl>("Count")->GetValue());

    // An element that is not selected is replaced without touching the shown panel.
    control<xmlTextCtrl>("Count")->ChangeValue("12");
    ASSERT_TRUE(command("Item /etc", "Paste"));
    EXPECT_EQ(first, tree()->GetSelection());
    EXPECT_EQ("12", control<xmlTextCtrl>("Count")->GetValue());
    EXPECT_EQ(
        R"(<config port="1"><item dir="/var" count="9"/><group><item dir="/tmp" count="2"/></group><item dir="/var" count="9"/></config>)",
        stripped(configText()));
}

TEST_F(clipboardFixture, cutCopiesThenDeletesAndIsOfferedOnlyWhereDeleteIs) {
    open(mainSchema, mainConfig);
    outsideWrite("A plain sentence.");
    EXPECT_EQ((labels{"Cut", "Copy", "Copy to...", "[Paste]", "Delete"}),
              menuOf(item("Item /usr")));
    EXPECT_EQ((labels{"[Cut]", "Copy", "Copy to...", "[Paste]", "[Delete]"}),
              menuOf(item("Config T")));
    EXPECT_EQ((labels{"[Cut]", "Copy", "Copy to...", "[Paste]", "[Delete]"}),
              menuOf(item("Leaf 1")));
    EXPECT_EQ((labels{"[Paste]"}), menuOf(item("<Add item>")));

    ASSERT_TRUE(select("Item /tmp"));
    ASSERT_TRUE(command("Item /tmp", "Cut"));
    EXPECT_EQ(std::string(declaration) + "<item dir=\"/tmp\" count=\"3\"/>\n", outsideRead());
    EXPECT_FALSE(item("Item /tmp").IsOk());
    EXPECT_EQ(tree()->GetRootItem(), tree()->GetSelection());
    // Pasted elsewhere, it has moved.
    ASSERT_TRUE(command("<Insert new node>", "Paste"));
    EXPECT_EQ((labels{"Item /tmp", "<Insert new node>"}), childLabels(item("Group")));
    EXPECT_EQ((labels{"Item /usr", "Pair", "Group", "<Add item>"}),
              childLabels(tree()->GetRootItem()));
}

TEST_F(clipboardFixture, anInvalidValueOnTheShownPanelBlocksCopyCutAndCopyTo) {
    open(mainSchema, threeItems);
    outsideWrite("before");
    std::string before = configText();
    ASSERT_TRUE(select("Item /tmp"));
    control<xmlTextCtrl>("Count")->ChangeValue("many");
    // The item itself or an ancestor of it: either would take the panel's values along.
    for (const char* target : {"Item /tmp", "Group"}) {
        for (const char* entry : {"Copy", "Cut", "Copy to..."}) {
            SCOPED_TRACE(std::string(entry) + " on " + target);
            bool chosen = false;
            wxTEST_DIALOG(chosen = command(target, entry),
                          errorBox("Validation error",
                                   "The count property of this item has to be an integer."),
                          errorBox("Clipboard operation",
                                   "The current properties contain invalid information, so they "
                                   "cannot be put into the clipboard."));
            EXPECT_TRUE(chosen);
        }
    }
    EXPECT_EQ("before", outsideRead());
    EXPECT_EQ(before, configText());
    EXPECT_EQ(item("Item /tmp"), tree()->GetSelection());

    // An item that does not hold the selection is copied without looking at the panel.
    ASSERT_TRUE(command("Item /etc", "Copy"));
    EXPECT_EQ(std::string(declaration) + "<item dir=\"/etc\"/>\n", outsideRead());
    EXPECT_EQ("many", control<xmlTextCtrl>("Count")->GetValue());
}

TEST_F(clipboardFixture, pasteOverAnAncestorOfTheSelectionNeverStoresItsStalePanel) {
    open(mainSchema, threeItems);
    outsideWrite(R"(<group><item dir="/var"/></group>)");
    ASSERT_TRUE(select("Item /tmp"));
    control<xmlTextCtrl>("Directory")->ChangeValue("/stale");
    wxTreeItemId group = item("Group");
    ASSERT_TRUE(command(group, "Paste"));
    guiTest::pumpEvents();
    EXPECT_EQ(group, tree()->GetSelection());
    EXPECT_EQ("text:Group", panel().front());
    EXPECT_EQ((labels{"Item /var", "<Insert new node>"}), childLabels(group));
    EXPECT_EQ(
        R"(<config port="1"><item dir="/usr"/><group><item dir="/var"/></group><item dir="/etc"/></config>)",
        stripped(configText()));
}

TEST_F(clipboardFixture, theSelectionCannotMoveWhileAPasteDeletesTheOldItems) {
    open(mainSchema, threeItems);
    outsideWrite(R"(<group><item dir="/var"/></group>)");
    struct moveCase {
        const char* selected;
        const char* movedTo;
    } cases[] = {
        // Onto the item being replaced, whose element has already gone.
        {"Item /tmp", "Group"},
        // Away from an item that the paste does not touch.
        {"Item /usr", "Item /etc"},
    };
    for (const moveCase& c : cases) {
        SCOPED_TRACE(c.selected);
        ASSERT_TRUE(select(c.selected));
        wxTreeItemId selected = tree()->GetSelection();
        wxTreeItemId group = item("Group"), elsewhere = item(c.movedTo);
        int deletions = 0;
        auto mover = [&](wxTreeEvent& event) {
            ++deletions;
            tree()->SelectItem(elsewhere);
            event.Skip();
        };
        tree()->Bind(wxEVT_TREE_DELETE_ITEM, mover);
        ASSERT_TRUE(command(group, "Paste"));
        tree()->Unbind(wxEVT_TREE_DELETE_ITEM, mover);
        guiTest::pumpEvents();
        EXPECT_GT(deletions, 0);
        // The selection is where the paste leaves it, and its panel is the one shown.
        wxTreeItemId expected = c.movedTo == std::string("Group") ? group : selected;
        EXPECT_EQ(expected, tree()->GetSelection());
        EXPECT_EQ("text:" + tree()->GetItemText(expected).utf8_string(), panel().front());
    }
    EXPECT_EQ(
        R"(<config port="1"><item dir="/usr"/><group><item dir="/var"/></group><item dir="/etc"/></config>)",
        stripped(configText()));
}

} // namespace
