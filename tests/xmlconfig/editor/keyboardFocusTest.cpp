// A keyboard user presses a panel's button, and the panel is rebuilt without it: the focus goes to
// the first control of the panel now shown, and the keys, Escape included, go on working.

#include "editorTesting.h"
#include "testSchemas.h"

using keyboardFocus = editorFixture;

TEST_F(keyboardFocus, aPanelRebuiltByItsOwnButtonGivesTheFocusToTheNewPanel) {
    struct buttonCase {
        const char* name;
        const char* selected;
        const char* choice; // in the panel's choice tree; empty for none
        const char* button;
        const char* selectedAfter;
        const char* focusedLabel; // the label of the focused control's row; empty: the choice tree
    };
    const buttonCase cases[] = {
        {"Insert", "<Add item>", "Plain item", "Insert", "Item ", "Directory"},
        {"Replace", "Item /usr", "Group", "Replace this item", "Group", ""},
        {"Replace by a template", "Item /usr", "Ready item", "Replace this item", "Item /ready",
         "Directory"},
        {"Delete", "Item /tmp", "", "Delete this item", "Config T", "Title"},
    };
    for (const buttonCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (dialog != nullptr) {
            dialog->Destroy();
            guiTest::pumpEvents();
        }
        open(mainSchema, mainConfig);
        ASSERT_TRUE(select(c.selected));
        if (*c.choice != '\0') {
            choose(c.choice);
        }
        guiTest::pressKeyOn(button(c.button), WXK_SPACE);
        ASSERT_TRUE(guiTest::pumpUntil([&] {
            return tree()->GetItemText(tree()->GetSelection()).utf8_string() == c.selectedAfter;
        }));
        guiTest::pumpEvents();
        wxWindow* focused = wxWindow::FindFocus();
        ASSERT_NE(focused, nullptr) << "no control has the focus";
        if (*c.focusedLabel == '\0') {
            // A group has no control of its own: its panel starts with the choice tree.
            EXPECT_EQ(focused, dialog->shownChoiceTree());
        } else {
            EXPECT_EQ(focused, control<wxWindow>(c.focusedLabel));
        }
        // Escape presses Cancel, which hides a dialog shown without a modal loop.
        guiTest::pressKey(dialog, WXK_ESCAPE);
        EXPECT_TRUE(guiTest::pumpUntil([&] { return !dialog->IsShown(); }))
            << "Escape ends the dialog";
    }
}
