/*
 * Tests the editor dialog as a whole: its title, its layout while the selection moves, tab order,
 * the OK and Cancel results, cleanup on close, and its refusal of configurations it cannot
 * describe. Most tests call the fixture's open() and then drive the dialog through select(),
 * control() and button(), which all act on the fixture's dialog pointer. Tests of
 * editXmlConfiguration first register a callback with guiTest::driveNextModal and then make the
 * call, so the callback runs inside the modal loop that the call starts. Each of those callbacks
 * sets dialog to the shown instance before it uses any helper.
 */
#include "editorTesting.h"
#include "support/varSubst.h"
#include "testSchemas.h"

#include <map>
#include <wx/sizer.h>
#include <wx/uiaction.h>

namespace {

// A schema with a single definition, "c", in the root set and with one property, so only a
// configuration whose root is <c> can be edited.
const char* const rootOnly = R"(<schema root-set="r"><node name="c"><in set="r"/>
    <property name="a" label="A"/></node></schema>)";

TEST_F(editorFixture, titleComesFromTheRootsWindowCaptionWithHostVariablesNotUnescaped) {
    std::map<std::string, std::string> variables{{"VERSION", "1.2"}};
    varSubstitutionMap host(&variables);
    // The variable map makes VERSION available to the caption, and the expected title shows 1.2 in
    // its place.
    open(mainSchema, mainConfig, &host);
    // The backslash and the n stay as two characters: host variables are substituted but escapes
    // are not unescaped.
    EXPECT_EQ("Settings 1.2 \\n", dialog->GetTitle().utf8_string());
}

TEST_F(editorFixture, titleWithoutWindowCaptionIsTheDefaultAndAnEmptyCaptionIsEmpty) {
    open(rootOnly, "<c a='x'/>");
    EXPECT_EQ("XML Configuration Editor", dialog->GetTitle());
    dialog->Destroy();
    wxXmlDocument other;
    ASSERT_TRUE(parseXml(schema, R"(<schema root-set="r"><node name="c" window-caption="">
        <in set="r"/></node></schema>)"));
    // The dialog is built directly on the configuration that the first open() parsed, whose root
    // <c> matches the new schema's only definition. Only the schema differs from the first half of
    // the test.
    dialog = new xmlConfiguratorDialog(schema.GetRoot(), &config, nullptr, nullptr);
    EXPECT_EQ("", dialog->GetTitle());
}

TEST_F(editorFixture, panelAreaAndMinimumSizeStayTheSameWhateverIsSelected) {
    open(mainSchema, mainConfig);
    wxSize minimum = dialog->GetMinSize();
    // maxPanelSize is checked to be positive so that the later equality checks on sizes cannot
    // pass trivially on an empty area.
    wxSize panelMinimum = dialog->maxPanelSize();
    ASSERT_GT(panelMinimum.x, 0);
    ASSERT_GT(panelMinimum.y, 0);
    std::vector<wxTreeItemId> items;
    // Collects every item depth first, placeholders included, so that each kind of panel gets
    // selected once.
    std::function<void(wxTreeItemId)> collect = [&](wxTreeItemId i) {
        items.push_back(i);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree()->GetFirstChild(i, cookie); c.IsOk();
             c = tree()->GetNextChild(i, cookie)) {
            collect(c);
        }
    };
    collect(tree()->GetRootItem());
    // More than eight items means the loop covers more than the root and a few leaves.
    ASSERT_GT(items.size(), 8u);
    wxRect treeRect = tree()->GetRect();
    wxRect panelRect = dialog->panelWindow()->GetRect();
    for (wxTreeItemId i : items) {
        ASSERT_TRUE(select(i)) << tree()->GetItemText(i);
        guiTest::pumpEvents();
        EXPECT_EQ(minimum, dialog->GetMinSize()) << tree()->GetItemText(i);
        // Neither the tree nor the panel area changes its size or place.
        EXPECT_EQ(treeRect, tree()->GetRect()) << tree()->GetItemText(i);
        EXPECT_EQ(panelRect, dialog->panelWindow()->GetRect()) << tree()->GetItemText(i);
        // And it shows the whole panel: the border around it is part of the measured size.
        wxSize whole = dialog->panelWindow()->GetVirtualSize();
        wxSize shown = dialog->panelWindow()->GetClientSize();
        EXPECT_LE(whole.x, shown.x) << tree()->GetItemText(i);
        EXPECT_LE(whole.y, shown.y) << tree()->GetItemText(i);
        // Every panel fits the measured area: nothing is cut off or squeezed.
        wxRect client = dialog->panelWindow()->GetClientRect();
        for (wxWindow* w : panelWindows()) {
            EXPECT_TRUE(client.Contains(w->GetRect())) << tree()->GetItemText(i);
            EXPECT_GE(w->GetSize().y, w->GetEffectiveMinSize().y) << tree()->GetItemText(i);
        }
    }
    // Larger is allowed, smaller is not.
    dialog->SetSize(minimum.x + 100, minimum.y + 50);
    EXPECT_EQ(wxSize(minimum.x + 100, minimum.y + 50), dialog->GetSize());
    dialog->SetSize(minimum.x - 50, minimum.y - 50);
    EXPECT_GE(dialog->GetSize().x, minimum.x);
    EXPECT_GE(dialog->GetSize().y, minimum.y);
}

TEST_F(editorFixture, tabFromTheTreeGoesToThePanelBeforeOkAndCancel) {
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Item /usr"));
    guiTest::pumpEvents();
    // The simulated Tab goes to the window that really has focus, so the dialog is raised and the
    // test waits until the tree holds focus.
    dialog->Raise();
    tree()->SetFocus();
    ASSERT_TRUE(guiTest::pumpUntil([&] { return wxWindow::FindFocus() == tree(); }));
    wxUIActionSimulator keys;
    keys.Char(WXK_TAB);
    wxWindow* focused = nullptr;
    // The key is delivered asynchronously, so the test polls until focus leaves the tree.
    ASSERT_TRUE(guiTest::pumpUntil([&] {
        focused = wxWindow::FindFocus();
        return focused != nullptr && focused != tree();
    }));
    // The first control of the selected item's panel must come before OK and Cancel in the tab
    // order.
    EXPECT_EQ(control<xmlTextCtrl>("Directory"), focused);
}

TEST_F(editorFixture, okValidatesThenStoresAndCancelKeepsWhatEarlierPanelsStored) {
    ASSERT_TRUE(parseXml(schema, mainSchema));
    ASSERT_TRUE(parseXml(config, mainConfig));
    // OK with an invalid port is refused; corrected, it stores and ends with true.
    guiTest::driveNextModal<xmlConfiguratorDialog>([&](xmlConfiguratorDialog& shown) {
        dialog = &shown;
        ASSERT_TRUE(select("Config T"));
        control<xmlTextCtrl>("Port")->ChangeValue("0");
        // wxTEST_DIALOG expects the OK click to show a modal message box and answers it with OK.
        // The dialog then has to stay modal.
        wxTEST_DIALOG(guiTest::click(button("OK")),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("range message"));
        EXPECT_TRUE(shown.IsModal());
        // The refused OK stored nothing: the attribute keeps 25, not the typed 0.
        EXPECT_EQ("25", attribute(config.GetRoot(), "port"));
        control<xmlTextCtrl>("Port")->ChangeValue("80");
        guiTest::click(button("OK"));
    });
    EXPECT_TRUE(editXmlConfiguration(&schema, &config, nullptr, nullptr));
    EXPECT_EQ("80", attribute(config.GetRoot(), "port"));

    // Cancel after editing two elements: the first was stored when the selection moved.
    guiTest::driveNextModal<xmlConfiguratorDialog>([&](xmlConfiguratorDialog& shown) {
        dialog = &shown;
        ASSERT_TRUE(select("Item /usr"));
        control<xmlTextCtrl>("Count")->ChangeValue("11");
        ASSERT_TRUE(select("Item /tmp"));
        control<xmlTextCtrl>("Count")->ChangeValue("22");
        guiTest::click(button("Cancel"));
    });
    // Cancel returns false, yet the first item keeps 11 because moving the selection stored its
    // panel. The second item keeps 3 because its panel was never stored.
    EXPECT_FALSE(editXmlConfiguration(&schema, &config, nullptr, nullptr));
    wxXmlNode* first = config.GetRoot()->GetChildren();
    EXPECT_EQ("11", attribute(first, "count"));
    EXPECT_EQ("3", attribute(first->GetNext(), "count"));
}

TEST_F(editorFixture, closingLeavesNoHandlerPushedOnAnyLabel) {
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Item /usr"));
    std::vector<wxStaticText*> labels = all<wxStaticText>();
    ASSERT_GE(labels.size(), 3u);
    int pushed = 0;
    for (wxStaticText* label : labels) {
        // A label whose event handler is not the label itself has a handler pushed onto it.
        pushed += label->GetEventHandler() != label ? 1 : 0;
    }
    EXPECT_EQ(3, pushed); // one per property row, none on the heading
    dialog->Destroy();
    for (wxStaticText* label : labels) {
        // After Destroy each label must be its own handler again, which shows that every pushed
        // handler was popped.
        EXPECT_EQ(label, label->GetEventHandler());
    }
}

TEST_F(editorFixture, withoutHandlerAndHostVariablesTheDialogEditsNormally) {
    ASSERT_TRUE(parseXml(schema, mainSchema));
    ASSERT_TRUE(parseXml(config, mainConfig));
    guiTest::driveNextModal<xmlConfiguratorDialog>([&](xmlConfiguratorDialog& shown) {
        dialog = &shown;
        // With no variable map the caption keeps <VERSION> as text.
        EXPECT_EQ("Settings <VERSION> \\n", shown.GetTitle().utf8_string());
        ASSERT_TRUE(select("Config T"));
        control<xmlTextCtrl>("Title")->ChangeValue("New");
        guiTest::click(button("Send test")); // stores, and there is nobody to call
        EXPECT_EQ("New", attribute(config.GetRoot(), "title"));
        guiTest::click(button("OK"));
    });
    EXPECT_TRUE(editXmlConfiguration(&schema, &config, nullptr, nullptr));
}

TEST_F(editorFixture, aConfigurationWithoutRootOrWithAnUndescribedRootIsRefusedWithAMessage) {
    ASSERT_TRUE(parseXml(schema, rootOnly));
    wxXmlDocument empty;
    // result starts as true, so the later false check proves the call both ran and returned false.
    bool result = true;
    wxTEST_DIALOG(result = editXmlConfiguration(&schema, &empty, nullptr, nullptr),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("no root"));
    EXPECT_FALSE(result);

    ASSERT_TRUE(parseXml(config, "<other/>"));
    wxTEST_DIALOG(result = editXmlConfiguration(&schema, &config, nullptr, nullptr),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("undescribed root"));
    EXPECT_FALSE(result);
    // The refused document is left unchanged.
    EXPECT_EQ("<other/>", configText().substr(0, 8));

    // A schema that did not load describes nothing either.
    wxXmlDocument noSchema;
    ASSERT_TRUE(parseXml(config, "<c/>"));
    // An empty schema document gets the same message and result as an undescribed root.
    wxTEST_DIALOG(result = editXmlConfiguration(&noSchema, &config, nullptr, nullptr),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("no schema"));
    EXPECT_FALSE(result);
}

} // namespace
