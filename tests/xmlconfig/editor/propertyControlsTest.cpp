/*
 * Tests how each kind of property control loads an element's attributes and text and stores them
 * back: plain, password and multi-line edits, the content editor, option combos, and two- and
 * three-state check boxes. controlsSchema defines one element kind, e, carrying every kind of row.
 * controlsFixture::edit opens a configuration with the element under test first, runs the test's
 * changes on its panel, and stores them by selecting the next item. Each case with its own
 * configuration destroys the earlier dialog and clears the schema document before opening again.
 */
#include "editorTesting.h"

namespace {

// Every property except req, dflt and two is optional. That decides whether an option combo offers
// <empty> and whether a check box allows a third state.
const char* const controlsSchema = R"(<schema root-set="r">
  <node name="r" children="sequence" child-set="s" suppress-replacement="true"
        suppress-deletion="true"><in set="r"/></node>
  <node name="e" suppress-replacement="true" suppress-deletion="true"><in set="s"/>
    <property name="text" label="Text" optional="true"/>
    <property name="secret" label="Secret" password="true" optional="true"/>
    <property name="lines" label="Lines" multi-line="true" optional="true"/>
    <property name="both" label="Both" multi-line="true" password="true" optional="true"/>
    <property name="opt" label="Opt" type="option" optional="true">
      <onload><transform name="x"/></onload>
      <option value="a" label="Alpha"/><option value="b"/>
    </property>
    <property name="req" label="Req" type="option">
      <option value="a" label="Alpha"/><option value="b"/>
    </property>
    <property name="dflt" label="Dflt" type="option">
      <option value="" label="None"/><option value="z" label="Zed"/>
    </property>
    <property name="tri" label="Tri" type="boolean" optional="true"/>
    <property name="two" label="Two" type="boolean"/>
    <content optional="true"/>
  </node>
</schema>)";

class controlsFixture : public editorFixture {
protected:
    // Opens the element, lets the test change the controls, then stores by moving away; returns
    // the stored element.
    wxXmlNode* edit(
        const std::string& element, const std::function<void()>& change = [] {}) {
        // The element under test comes first in r and a bare <e/> follows, so there is always a
        // next sibling to move to.
        open(controlsSchema, "<r>" + element + "<e/></r>");
        wxTreeItemId first = tree()->GetFirstChild(tree()->GetRootItem(), cookie);
        EXPECT_TRUE(select(first));
        change();
        // Moving the selection away is what stores the panel. The returned node is the root's
        // first child, which is the element under test.
        EXPECT_TRUE(select(tree()->GetNextSibling(first)));
        return config.GetRoot()->GetChildren();
    }
    // Iteration state needed by GetFirstChild; only the first child is ever read through it.
    wxTreeItemIdValue cookie;
};

TEST_F(controlsFixture, textControlsLoadAndStoreAttributesAndText) {
    wxXmlNode* e = edit(R"(<e text="hello" lines="a&#10;b">abc</e>)", [&] {
        EXPECT_EQ("hello", control<xmlTextCtrl>("Text")->GetValue());
        EXPECT_EQ("a\nb", control<xmlTextCtrl>("Lines")->GetValue());
        // The content row has no label and comes after every property row, so its editor is the
        // last xmlTextCtrl on the panel.
        EXPECT_EQ("abc", all<xmlTextCtrl>().back()->GetValue());
        EXPECT_TRUE(control<xmlTextCtrl>("Secret")->HasFlag(wxTE_PASSWORD));
        EXPECT_TRUE(control<xmlTextCtrl>("Lines")->IsMultiLine());
        EXPECT_FALSE(control<xmlTextCtrl>("Text")->IsMultiLine());
        // A password on several lines is masked on one: it never shows in the clear.
        EXPECT_FALSE(control<xmlTextCtrl>("Both")->IsMultiLine());
        EXPECT_TRUE(control<xmlTextCtrl>("Both")->HasFlag(wxTE_PASSWORD));
        control<xmlTextCtrl>("Text")->ChangeValue("");
        control<xmlTextCtrl>("Secret")->ChangeValue("pw");
        all<xmlTextCtrl>().back()->ChangeValue("");
    });
    // Emptying an optional text removes its attribute instead of writing an empty one.
    EXPECT_EQ("(absent)", attribute(e, "text"));
    EXPECT_EQ("pw", attribute(e, "secret"));
    // An emptied text stays as an empty text child.
    ASSERT_NE(nullptr, e->GetChildren());
    EXPECT_EQ("", e->GetChildren()->GetContent());
}

TEST_F(controlsFixture, contentEditorAppendsATextChildOrReplacesTheFirstOne) {
    // For an element without text, the content editor's value is added as a new text child.
    wxXmlNode* e = edit("<e/>", [&] { all<xmlTextCtrl>().back()->ChangeValue("abc"); });
    ASSERT_NE(nullptr, e->GetChildren());
    EXPECT_EQ(wxXML_TEXT_NODE, e->GetChildren()->GetType());
    EXPECT_EQ("abc", e->GetNodeContent());
    dialog->Destroy();
    schema = wxXmlDocument();
    // When an element child comes before the text, the editor loads and replaces that first text
    // child, and the element child stays ahead of it.
    e = edit("<e><inner/>old</e>", [&] {
        EXPECT_EQ("old", all<xmlTextCtrl>().back()->GetValue());
        all<xmlTextCtrl>().back()->ChangeValue("new");
    });
    EXPECT_EQ("inner", e->GetChildren()->GetName());
    EXPECT_EQ("new", e->GetChildren()->GetNext()->GetContent());
}

TEST_F(controlsFixture, optionMapsShowLabelsAndStoreValues) {
    struct optionCase {
        const char* element;
        const char* property;
        std::vector<std::string> choices;
        const char* shown;  // after loading
        const char* choose; // then chosen, or null to store unchanged
        const char* stored; // the attribute afterwards
    } cases[] = {
        {"<e opt='b'/>", "Opt", {"<empty>", "Alpha", "b"}, "b", "Alpha", "a"},
        {"<e/>", "Opt", {"<empty>", "Alpha", "b"}, "<empty>", nullptr, "(absent)"},
        {"<e opt='a'/>", "Opt", {"<empty>", "Alpha", "b"}, "Alpha", "<empty>", "(absent)"},
        {"<e/>", "Req", {"Alpha", "b"}, "", nullptr, ""},
        {"<e req='zzz'/>", "Req", {"Alpha", "b"}, "", nullptr, ""},
        {"<e/>", "Dflt", {"None", "Zed"}, "None", nullptr, ""},
        {"<e dflt='z'/>", "Dflt", {"None", "Zed"}, "Zed", "None", ""},
    };
    // In the cases, a required combo whose attribute is missing or outside its options shows
    // nothing and stores an empty attribute. Dflt's empty-valued option None is shown for a
    // missing attribute and stores as empty. Choosing <empty> on Opt removes the attribute.
    for (const optionCase& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.property);
        // Each case opens afresh: the earlier dialog is destroyed and the schema document cleared
        // first.
        if (dialog != nullptr) {
            dialog->Destroy();
            schema = wxXmlDocument();
        }
        wxXmlNode* e = edit(c.element, [&] {
            xmlComboBox* combo = control<xmlComboBox>(c.property);
            ASSERT_NE(nullptr, combo);
            std::vector<std::string> choices;
            for (const wxString& s : combo->GetStrings()) {
                choices.push_back(s.utf8_string());
            }
            EXPECT_EQ(c.choices, choices);
            EXPECT_EQ(c.shown, combo->GetStringSelection().utf8_string());
            if (c.choose != nullptr) {
                combo->SetStringSelection(wxString::FromUTF8(c.choose));
            }
        });
        // The attribute name is the row label in lower case, for example Opt gives opt.
        std::string name = wxString(c.property).Lower().utf8_string();
        EXPECT_EQ(c.stored, attribute(e, name.c_str()));
    }
}

TEST_F(controlsFixture, checkBoxesWithTwoAndThreeStates) {
    struct boxCase {
        const char* element;
        wxCheckBoxState tri, two; // after loading
        const char* storedTri;
        const char* storedTwo; // stored unchanged
    } cases[] = {
        {"<e/>", wxCHK_UNDETERMINED, wxCHK_UNCHECKED, "(absent)", "false"},
        {"<e tri='true' two='true'/>", wxCHK_CHECKED, wxCHK_CHECKED, "true", "true"},
        {"<e tri='TRUE' two='1'/>", wxCHK_UNCHECKED, wxCHK_UNCHECKED, "false", "false"},
    };
    // An optional box loads a missing attribute as undetermined and stores it as absent, while a
    // required box loads it unchecked and stores false. Only the exact text true checks a box, so
    // TRUE and 1 load unchecked and are written back as false.
    for (const boxCase& c : cases) {
        SCOPED_TRACE(c.element);
        if (dialog != nullptr) {
            dialog->Destroy();
            schema = wxXmlDocument();
        }
        wxXmlNode* e = edit(c.element, [&] {
            EXPECT_EQ(c.tri, control<xmlCheckBox>("Tri")->Get3StateValue());
            EXPECT_EQ(c.two, control<xmlCheckBox>("Two")->Get3StateValue());
            // The optional box lets the user pick the third state; the required one has no third
            // state at all.
            EXPECT_TRUE(control<xmlCheckBox>("Tri")->Is3rdStateAllowedForUser());
            EXPECT_FALSE(control<xmlCheckBox>("Two")->Is3State());
        });
        EXPECT_EQ(c.storedTri, attribute(e, "tri"));
        EXPECT_EQ(c.storedTwo, attribute(e, "two"));
    }
    dialog->Destroy();
    schema = wxXmlDocument();
    // Setting the three-state box to undetermined removes its attribute, and checking the
    // two-state box writes true.
    wxXmlNode* e = edit("<e tri='true'/>", [&] {
        control<xmlCheckBox>("Tri")->Set3StateValue(wxCHK_UNDETERMINED);
        control<xmlCheckBox>("Two")->SetValue(true);
    });
    EXPECT_EQ("(absent)", attribute(e, "tri"));
    EXPECT_EQ("true", attribute(e, "two"));
}

// A property without a name has no attribute to hold its value: whatever its row holds, nothing
// is written, since an attribute without a name would leave a file that cannot be read again.
TEST_F(editorFixture, aPropertyWithoutNameWritesNoAttribute) {
    open(R"(<schema root-set="r">
  <node name="r" children="sequence" child-set="s" suppress-replacement="true"
        suppress-deletion="true"><in set="r"/></node>
  <node name="e" suppress-replacement="true" suppress-deletion="true"><in set="s"/>
    <property label="Text" optional="true"/>
    <property label="Opt" type="option"><option value="a" label="Alpha"/></property>
    <property label="Check" type="boolean"/>
  </node>
</schema>)",
         "<r><e/><e/></r>");
    wxTreeItemIdValue cookie;
    wxTreeItemId first = tree()->GetFirstChild(tree()->GetRootItem(), cookie);
    ASSERT_TRUE(select(first));
    control<xmlTextCtrl>("Text")->ChangeValue("typed");
    control<xmlComboBox>("Opt")->SetStringSelection("Alpha");
    control<xmlCheckBox>("Check")->SetValue(true);
    ASSERT_TRUE(select(tree()->GetNextSibling(first)));
    // Although every row was given a value, storing leaves both elements unchanged, and the
    // written text still parses.
    EXPECT_EQ("<r><e/><e/></r>", stripped(configText()));
    wxXmlDocument reread;
    EXPECT_TRUE(parseXml(reread, configText()));
}

} // namespace
