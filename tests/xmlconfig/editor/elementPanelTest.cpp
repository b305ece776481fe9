#include "editorTesting.h"
#include "support/varSubst.h"
#include "testSchemas.h"

#include <map>

namespace {

using texts = std::vector<std::string>;

TEST_F(editorFixture, rootPanelReadsTopToBottomAndOffersReplacementButNoDeletion) {
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Config T"));
    // The ignored property has no row; the separator stands between the rows.
    EXPECT_EQ((texts{"text:Main\nsettings", "line", "text:Title", "edit", "text:Port", "edit",
                     "line", "button:Send test", "comment:About T:\tall", "line",
                     "text:You can replace this item with:", "choices", "button:Replace this item",
                     "line", "disabled text:This item can not be deleted."}),
              panel());
    EXPECT_EQ("Tip\nof title", control<xmlTextCtrl>("Title")->GetToolTipText().utf8_string());
    EXPECT_EQ("Sends\na test", button("Send test")->GetToolTipText().utf8_string());
    EXPECT_EQ("s", attribute(config.GetRoot(), "secret"));
}

TEST_F(editorFixture, childOfAStrictParentCannotBeDeletedAndFileRowsHaveAChooser) {
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Leaf 1"));
    EXPECT_EQ((texts{"text:Leaf 1", "line", "text:N", "edit", "line",
                     "text:You can replace this item with:", "choices", "button:Replace this item",
                     "line", "disabled text:This item can not be deleted."}),
              panel());
    ASSERT_TRUE(select("Item /usr"));
    EXPECT_EQ((texts{"text:Item /usr", "line", "text:Directory", "edit", "button:...", "text:File",
                     "edit", "button:...", "text:Count", "edit", "comment:Item comment\t/usr",
                     "line", "text:You can replace this item with:", "choices",
                     "button:Replace this item", "line", "button:Delete this item"}),
              panel());
    // suppress-replacement leaves the line and chooser out.
    ASSERT_TRUE(select("Pair"));
    EXPECT_EQ((texts{"text:Pair", "line", "disabled text:This item has no properties by itself.",
                     "line", "button:Delete this item"}),
              panel());
}

TEST_F(editorFixture, panelsOfUnusualDefinitions) {
    struct panelCase {
        const char* definition;
        texts shown;
    } cases[] = {
        // Only separators: the note, and no separator line.
        {R"(<separator/><separator/>)",
         {"text:e", "line", "disabled text:This item has no properties by itself."}},
        {R"(suppress-no-properties="true"><separator/>)", {"text:e", "line"}},
        // ignore is compared exactly; a row without label or name; a label with a tab.
        {R"(><property name="a" ignore="TRUE"/><property/><property name="b" label="x\ty"/>)",
         {"text:e", "line", "text:a", "edit", "text:<unnamed property>", "edit", "text:x\ty",
          "edit"}},
        {R"(><property name="i" type="integer"/><property name="o" type="option"/>
            <property name="c" type="boolean"/><property name="w" type="weird"/>)",
         {"text:e", "line", "text:i", "edit", "text:o", "combo", "text:c", "check", "text:w",
          "edit"}},
        // Contents only: editors and no note; an action without label or name.
        {R"(><content/><content multi-line="true"/>)", {"text:e", "line", "edit", "edit"}},
        {R"(><action/><action name="go"/>)",
         {"text:e", "line", "button:<unnamed property>", "button:go"}},
        // Texts are shown as they are: an "&" is no shortcut mark.
        {R"(caption="R&amp;D"><property name="a" label="Rock &amp; Pop"/>
            <action name="go" label="A&amp;&amp;B"/>)",
         {"text:R&D", "line", "text:Rock & Pop", "edit", "button:A&&B"}},
    };
    for (const panelCase& c : cases) {
        SCOPED_TRACE(c.definition);
        std::string definition = c.definition;
        std::string attributes = definition.front() == '<' ? ">" + definition : definition;
        std::string schemaText = R"(<schema root-set="r"><node name="r" children="sequence"
            child-set="s"><in set="r"/></node><node name="e" suppress-replacement="true"
            suppress-deletion="true" )" +
                                 attributes + R"(<in set="s"/></node></schema>)";
        if (dialog != nullptr) {
            dialog->Destroy();
        }
        schema = wxXmlDocument();
        open(schemaText, "<r><e/></r>");
        ASSERT_TRUE(select("e"));
        EXPECT_EQ(c.shown, panel());
    }
}

TEST_F(editorFixture, definitionWithoutCaptionLabelOrNameHasNoHeadingButTheLine) {
    open(R"(<schema root-set="r"><node name="r" children="sequence" child-set="s"><in set="r"/>
        </node><node suppress-replacement="true" suppress-deletion="true"><in set="s"/>
        <property name="a"/></node></schema>)",
         "<r>\n<x/></r>");
    // The definition has no name, so only an element without a name would match: none here.
    ASSERT_TRUE(select("<unknown>"));
    EXPECT_TRUE(panel().empty());
    dialog->Destroy();
    schema = wxXmlDocument();
    open(R"(<schema root-set="r"><node name="r" caption="" suppress-replacement="true"
        suppress-deletion="true"><in set="r"/><property name="a"/></node></schema>)",
         "<r/>");
    ASSERT_TRUE(select(tree()->GetRootItem()));
    EXPECT_EQ((texts{"line", "text:a", "edit"}), panel());
}

// The heading's lines are the schema's: a value put into a line (a name pasted with a line break,
// a version file's last line feed) stays on it, each break marked as the tree marks it.
TEST_F(editorFixture, aHeadingBreaksOnlyWhereTheSchemaBreaksIt) {
    std::map<std::string, std::string> variables{{"VERSION", "1.2\n"}};
    varSubstitutionMap host(&variables);
    open(
        R"(<schema root-set="r"><node name="r" label="${a}" caption="Station ${a}\nversion ${VERSION}"
        suppress-replacement="true" suppress-deletion="true"><in set="r"/>
        <property name="a"/></node></schema>)",
        R"xml(<r a="North&#10;(backup)&#13;&#10;old"/>)xml", &host);
    ASSERT_TRUE(select(tree()->GetRootItem()));
    const wxString shown = L"Station North\u21B5(backup)\u21B5old\nversion 1.2\u21B5";
    EXPECT_EQ("text:" + shown.utf8_string(), panel().front());
    EXPECT_EQ(L"North\u21B5(backup)\u21B5old", tree()->GetItemText(tree()->GetRootItem()));
}

TEST_F(editorFixture, measuringBuildsTheFullestPanelAndLoadsNothing) {
    open(mainSchema, mainConfig);
    // A measured panel of the root would show the chooser and the delete button; it leaves
    // nothing behind and reads or writes no element.
    std::string before = configText();
    std::vector<wxWindow*> shown = panelWindows();
    wxSize measured = dialog->measureElementPanel(schema.GetRoot()->GetChildren());
    EXPECT_GT(measured.y, 0);
    EXPECT_EQ(shown, panelWindows());
    EXPECT_EQ(before, configText());
}

TEST_F(editorFixture, aNewDialogHasNoChoiceTreeBeforeItsFirstPanel) {
    ASSERT_TRUE(parseXml(schema, mainSchema));
    ASSERT_TRUE(parseXml(config, mainConfig));
    // The panels measured while the dialog is made have choice trees of their own, gone since.
    dialog = new xmlConfiguratorDialog(schema.GetRoot(), &config, nullptr, nullptr);
    EXPECT_EQ(nullptr, dialog->shownChoiceTree());
}

TEST_F(editorFixture, measuringLeavesTheShownPanelItsChoiceTreeAndLabelMenus) {
    open(mainSchema, mainConfig);
    ASSERT_TRUE(select("Item /usr"));
    wxTreeCtrl* shownChoices = dialog->shownChoiceTree();
    ASSERT_NE(nullptr, shownChoices);
    auto pushedOnLabels = [&] {
        int pushed = 0;
        for (wxStaticText* label : all<wxStaticText>()) {
            pushed += label->GetEventHandler() != label ? 1 : 0;
        }
        return pushed;
    };
    EXPECT_EQ(3, pushedOnLabels());
    dialog->maxPanelSize();
    EXPECT_EQ(shownChoices, dialog->shownChoiceTree());
    EXPECT_EQ(3, pushedOnLabels());
    choose("Ready item");
    guiTest::click(button("Replace this item"));
    EXPECT_TRUE(item("Item /ready").IsOk());
}

} // namespace
