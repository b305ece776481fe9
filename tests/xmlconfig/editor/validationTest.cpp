/*
 * Drives the configuration editor over a small schema, checking that leaving a panel with a bad
 * value brings up the validation box with its exact message and keeps the selection. For each
 * case, openWith splices one property into the e definition, rebuilds the dialog and selects the e
 * element. leaveWith then types a value and tries to move to the next sibling, expecting a box
 * only when a message is given. Further tests check that a refused leave stores none of the
 * panel's fields, and that OK is refused until the value is corrected.
 */
#include "editorTesting.h"
#include "tests/fixtures/scratchFolder.h"

#include <fstream>

namespace {

// The root r holds e and other, both in set s, so e always has a sibling to move to. The label of
// e shows v, which lets a test read a stored value back from the tree.
const char* const validationSchema = R"(<schema root-set="r">
  <node name="r" children="sequence" child-set="s" suppress-replacement="true"
        suppress-deletion="true"><in set="r"/></node>
  <node name="e" label="E ${v}" suppress-replacement="true" suppress-deletion="true">
    <in set="s"/>
    PROPERTY
  </node>
  <node name="other" suppress-replacement="true" suppress-deletion="true"><in set="s"/></node>
</schema>)";

class validationFixture : public editorFixture {
protected:
    void openWith(const std::string& property, const std::string& extra = "") {
        std::string text = validationSchema;
        // The 8 replaced characters are the length of PROPERTY; extra is appended after the
        // property under test, so its fields come below it.
        text.replace(text.find("PROPERTY"), 8, property + extra);
        // A dialog from an earlier case is destroyed and the schema reset before open builds a new
        // one, so the loop over cases can call this again and again.
        if (dialog != nullptr) {
            dialog->Destroy();
            schema = wxXmlDocument();
        }
        open(text, "<r><e/><other/></r>");
        wxTreeItemIdValue cookie;
        // first is the e element, the root item's first child; each case starts from it and
        // returns to it.
        first = tree()->GetFirstChild(tree()->GetRootItem(), cookie);
        ASSERT_TRUE(select(first));
    }

    // Types the value and tries to leave: the validation box shows the message and the selection
    // stays, or, for the empty text, no box shows and the selection moves.
    void leaveWith(const std::string& value, const std::string& message,
                   xmlTextCtrl* control = nullptr) {
        if (control == nullptr) {
            // By default the first text control of the panel, which belongs to the property
            // spliced in first.
            control = all<xmlTextCtrl>().front();
        }
        control->ChangeValue(wxString::FromUTF8(value));
        bool moved = false;
        if (message.empty()) {
            moved = select(tree()->GetNextSibling(first)); // an unexpected box fails the test
        } else {
            // wxTEST_DIALOG expects exactly this error box while the move runs; no box, or a box
            // with other text, fails the test.
            wxTEST_DIALOG(moved = select(tree()->GetNextSibling(first)),
                          errorBox("Validation error", message));
        }
        // A move with a message expected means a bad value passed; a refused move with none means
        // a good value was refused.
        EXPECT_EQ(moved, message.empty()) << message;
        if (moved) {
            // Going back to e lets the next call start from the same element.
            select(first);
        }
    }

    // The e element, the first child of r, where stored values land.
    wxXmlNode* element() { return config.GetRoot()->GetChildren(); }
    wxTreeItemId first;
};

// Each case opens a fresh dialog with one property and one typed value, and an empty message means
// the value passes. The cases show several rules. Integers and reals pass with leading blanks but
// not trailing ones. Overflowing or non-finite numbers are refused. An unanchored pattern matches
// anywhere in the text. An unknown type accepts anything.
TEST_F(validationFixture, everyMessageExactly) {
    scratchFolder folder;
    std::string file = folder / "file.txt";
    // A real file in the scratch folder lets fs:directory be refused on a file and fs:file
    // accepted on it.
    std::ofstream(file) << "x";
    struct messageCase {
        const char* property;
        std::string value;
        const char* message;
    } cases[] = {
        {R"(<property name="port" type="integer" constraint="[1;65535]"/>)", "0",
         "The port property of this item has to be an integer between 1 and 65535 (inclusive)."},
        {R"(<property name="port" type="integer" constraint="[1;65535]"/>)", "80", ""},
        {R"(<property name="port" type="integer"/>)", "12abc",
         "The port property of this item has to be an integer."},
        {R"(<property name="port" type="integer"/>)", " 42", ""},
        {R"(<property name="port" type="integer"/>)", "42 ",
         "The port property of this item has "
         "to be an integer."},
        {R"(<property name="port" type="integer"/>)", "99999999999",
         "The port property of this item has to be an integer."},
        {R"(<property name="v" type="integer" constraint="(0;"/>)", "0",
         "The v property of this item has to be an integer greather than 0."},
        {R"(<property name="v" type="real" constraint=";1.5]"/>)", "1.6",
         "The v property of this item has to be an real number less than or equal to 1.5."},
        {R"(<property name="v" type="real"/>)", " -1.5e3", ""},
        {R"(<property name="v" type="real" constraint="[0;10]"/>)", "nan",
         "The v property of this item has to be an real number between 0 and 10 (inclusive)."},
        {R"(<property name="v" type="real"/>)", "1,5",
         "The v property of this item has to be an real number."},
        {R"(<property name="v" type="real"/>)", "1e999",
         "The v property of this item has to be an real number."},
        {R"(<property name="v"/>)", "", "The v property of this item is required."},
        {R"(<property name="v" constraint=".*"/>)", "", "The v property of this item is required."},
        {R"(<property name="v" optional="true" type="integer"/>)", "", ""},
        {R"(<property name="v" required-message="Say \n something"/>)", "", "Say \\n something"},
        {R"(<property name="v" constraint="[0-9]"/>)", "a1b", ""},
        {R"(<property name="v" constraint="^[0-9]+$"/>)", "a1b",
         "The v property of this item has to be a string matching \"^[0-9]+$\"."},
        {R"(<property name="v" constraint="(unclosed"/>)", "anything",
         "The v property of this item has to be a string matching \"(unclosed\"."},
        {R"(<property name="v" type="integer" constraint="[1;2]" type-error-message="Bad"/>)", "7",
         "Bad"},
        {R"(<property/>)", "", "The  property of this item is required."},
        {R"(<content/>)", "", "The content of this item is required."},
        {R"(<property name="d" type="fs:directory"/>)", file,
         "The d property of this item has to point to an existing directory."},
        {R"(<property name="d" type="fs:directory"/>)", folder.path() + "/", ""},
        {R"(<property name="f" type="fs:file"/>)", folder.path(),
         "The f property of this item has to point to an existing file."},
        {R"(<property name="f" type="fs:file"/>)", file, ""},
        {R"(<property name="v" type="unknown"/>)", "whatever", ""},
    };
    for (const messageCase& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " with [" + c.value + "]");
        openWith(c.property);
        leaveWith(c.value, c.message);
    }
}

// v and w are integers checked in panel order, so only v's message shows while both are bad.
// Nothing, not even the valid x, is stored until every check passes.
TEST_F(validationFixture, failedCheckStoresNothingAndOnlyTheUpperMessageShows) {
    openWith(R"(<property name="v" label="V" type="integer"/>)",
             R"(<property name="w" label="W" type="integer"/><property name="x" label="X"/>)");
    control<xmlTextCtrl>("X")->ChangeValue("typed");
    control<xmlTextCtrl>("W")->ChangeValue("bad");
    leaveWith("bad", "The v property of this item has to be an integer.");
    EXPECT_EQ("(absent)", attribute(element(), "x"));
    EXPECT_EQ(first, tree()->GetSelection());
    EXPECT_EQ("typed", control<xmlTextCtrl>("X")->GetValue());
    // With v fixed, w's message shows next.
    leaveWith("1", "The w property of this item has to be an integer.");
    // Typing into W this time; with both values valid, the move succeeds and x is stored with
    // them.
    leaveWith("3", "", control<xmlTextCtrl>("W"));
    EXPECT_EQ("typed", attribute(element(), "x"));
    // The label follows the stored value.
    EXPECT_EQ("E 1", tree()->GetItemText(first).utf8_string());
}

// Runs the dialog modally through editXmlConfiguration. OK shows the integer message and leaves
// the dialog open, twice, and only a valid value closes it with that value stored.
TEST_F(validationFixture, okIsRefusedUntilTheValueIsCorrected) {
    // The same splice as openWith, done by hand because this test parses the schema and
    // configuration itself instead of calling open.
    ASSERT_TRUE(parseXml(schema, std::string(validationSchema)
                                     .replace(std::string(validationSchema).find("PROPERTY"), 8,
                                              R"(<property name="v" label="V"
                                                 type="integer"/>)")));
    ASSERT_TRUE(parseXml(config, "<r><e v='1'/></r>"));
    // The lambda runs once the modal dialog shows; dialog is set to it so the fixture's helpers
    // find its controls.
    guiTest::driveNextModal<xmlConfiguratorDialog>([&](xmlConfiguratorDialog& shown) {
        dialog = &shown;
        ASSERT_TRUE(select("E 1"));
        control<xmlTextCtrl>("V")->ChangeValue("x");
        wxTEST_DIALOG(guiTest::click(button("OK")),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("integer message"));
        EXPECT_TRUE(shown.IsModal());
        wxTEST_DIALOG(guiTest::click(button("OK")),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("integer message again"));
        control<xmlTextCtrl>("V")->ChangeValue("2");
        guiTest::click(button("OK"));
    });
    // True means the dialog ended with OK.
    EXPECT_TRUE(editXmlConfiguration(&schema, &config, nullptr, nullptr));
    EXPECT_EQ("2", attribute(config.GetRoot()->GetChildren(), "v"));
}

} // namespace
