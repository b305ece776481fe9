/*
 * Builds the panel that edits one configuration element. From the children of its definition it
 * lays out, in order, a labelled control for each shown property, separators, action buttons and
 * then content text, followed by the element's comment and the replace and delete sections unless
 * the definition suppresses them. Each control loads and stores its value through the element it
 * was given. When a tree item is given, each property label gets a context-menu handler that is
 * also recorded in pushedHandlers. The caller gets back the replacement chooser tree, or null when
 * none was built.
 */
#include "support/gtk/screenReaderNames.h"
#include "xmlconfig/displayText.h"
#include "xmlconfig/editor/choiceTreeName.h"
#include "xmlconfig/editor/elementContextMenuHandler.h"
#include "xmlconfig/editor/panelButtons.h"
#include "xmlconfig/editor/propertyControls.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <algorithm>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace {

const int border = 3;

bool isTrue(wxXmlNode* node, const char* name) {
    return xmlAttribute(node, name).asBool();
}

wxStaticText* disabledText(wxWindow* parent, const char* text) {
    auto* note = new wxStaticText(parent, wxID_ANY, text);
    note->Disable();
    return note;
}

// Display texts carry the element's own values (a folder named "R&D"): an "&" in them is no
// shortcut mark.
wxString shownAsItIs(const std::string& text) {
    return wxControl::EscapeMnemonics(toWide(text));
}

void addLine(wxWindow* parent, wxSizer* sizer) {
    sizer->Add(
        new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
        wxEXPAND | wxALL, border);
}

// A text control has no height of its own for a text: without scrolling, the comment needs room
// for every line it wraps into. It is given at least the width of the rows above it (or of 40
// characters), so wrapping at that width never counts too few lines.
wxSize commentSize(wxWindow* control, const wxString& text, int rowsWidth) {
    // For example, with rows 500 wide and a border of 3 the width is 488 unless 40 characters are
    // wider; a paragraph 1000 wide counts as 1100 and rounds up to (1100 + 487) / 488 = 3 lines.
    int width = std::max(rowsWidth - 4 * border, control->GetCharWidth() * 40);
    int lines = 0;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        int extent = control->GetTextExtent(paragraph).x * 11 / 10; // words do not fill lines
        // An empty paragraph still counts as one line, so blank lines in the comment keep their
        // height.
        lines += std::max(1, (extent + width - 1) / width);
    }
    // For example, 3 lines at a character height of 15 give 45, plus 10 for the added two thirds
    // of a line.
    return wxSize(width, lines * control->GetCharHeight() + 2 * control->GetCharHeight() / 3);
}

} // namespace

// The label attribute is preferred, then the name; the text is unescaped, then passed through
// substitute with the element before it is shown.
std::string xmlConfiguratorDialog::propertyLabel(wxXmlNode* element, wxXmlNode* node) {
    wxString value;
    // The name is read only when there is no label, and whichever is read fills value.
    if (!node->GetAttribute("label", &value) && !node->GetAttribute("name", &value)) {
        return "<unnamed property>";
    }
    std::string label = toNarrow(unescapeDisplayText(value));
    substitute(element, node, label);
    return label;
}

mouseReportingTreeCtrl* xmlConfiguratorDialog::buildElementPanel(wxWindow* parent, wxSizer* sizer,
                                                                 wxTreeItemId* item,
                                                                 wxXmlNode* element,
                                                                 wxXmlNode* definition) {
    // Stays null when replacement is suppressed or the item cannot be replaced.
    mouseReportingTreeCtrl* choices = nullptr;
    const wxString caption = elementCaption(element, definition);
    if (!caption.empty()) {
        sizer->Add(new wxStaticText(parent, wxID_ANY, wxControl::EscapeMnemonics(caption)), 0,
                   wxEXPAND | wxALL, border);
        sizer->AddSpacer(6);
    }
    addLine(parent, sizer);

    auto* body = new wxBoxSizer(wxVERTICAL);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    bool shown = false;
    for (wxXmlNode* c = definition->GetChildren(); c != nullptr; c = c->GetNext()) {
        // A property marked ignore gets no row at all.
        if (isElementNamed(c, "property") && !isTrue(c, "ignore")) {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            auto* label =
                new wxStaticText(parent, wxID_ANY, shownAsItIs(propertyLabel(element, c)));
            // The toolkit lets expansion override any alignment, and says so.
            row->Add(label, 1, wxEXPAND | wxALL, border);
            std::string type = xmlAttribute(c, "type").asString();
            wxWindow* control = nullptr;
            // Any type other than option or boolean, an empty one included, is edited as text.
            if (type == "option") {
                control = new xmlComboBox(parent, element, c);
                row->Add(control, 2, wxEXPAND, 0);
            } else if (type == "boolean") {
                control = new xmlCheckBox(parent, element, c);
                row->Add(control, 2, wxEXPAND, 0);
            } else {
                auto* box = new wxBoxSizer(wxHORIZONTAL);
                auto* text = new xmlTextCtrl(parent, element, c);
                control = text;
                box->Add(text, 1, wxEXPAND, 0);
                // Only file and directory properties get a chooser button, which writes into the
                // text control.
                if (type == "fs:file" || type == "fs:directory") {
                    auto* choose = new changeButton(parent, text, c, "...");
                    setScreenReaderName(choose, "Choose " + label->GetLabelText());
                    box->Add(choose, 0, wxEXPAND, 0);
                }
                row->Add(box, 2, wxEXPAND, 0);
            }
            nameAfterLabel(control, label);
            wxString comment;
            if (c->GetAttribute("comment", &comment)) {
                label->SetToolTip(unescapeDisplayText(comment));
                control->SetToolTip(unescapeDisplayText(comment));
            }
            // Only a panel for a tree item offers the Copy to menu, since the copy starts from
            // that item.
            if (item != nullptr) {
                auto* handler = new elementContextMenuHandler(this, label, *item, element, c);
                // The pushed handler sees the label's events before the label does; wxWidgets
                // expects pushed handlers to be popped before their window is destroyed, and the
                // pair is recorded for that.
                label->PushEventHandler(handler);
                pushedHandlers.emplace_back(label, handler);
            }
            rows->Add(row, 1, wxEXPAND | wxALL, border);
            shown = true;
        } else if (isElementNamed(c, "separator")) {
            rows->Add(new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 2)), 0,
                      wxEXPAND | wxALL, border);
        } else if (isElementNamed(c, "action")) {
            // The button carries the action's name with the element and its definition, and hands
            // them to actionForwarder when clicked.
            actionData data{xmlAttribute(c, "name").asString(), element, definition};
            auto* button = new actionButton(parent, shownAsItIs(propertyLabel(element, c)),
                                            &actionForwarder, data);
            wxString comment;
            if (c->GetAttribute("comment", &comment)) {
                button->SetToolTip(unescapeDisplayText(comment));
            }
            rows->Add(button, 1, wxEXPAND | wxALL, border);
            shown = true;
        }
    }
    // Measured before rows can be deleted below; the comment's width depends on it even when no
    // row is shown.
    int rowsWidth = rows->GetMinSize().x;
    if (shown) {
        body->Add(rows, 0, wxEXPAND | wxALL, border);
    } else {
        // Here rows can hold only separators; Clear(true) destroys their windows before the empty
        // sizer itself is deleted.
        rows->Clear(true);
        delete rows;
    }

    // A second pass puts content text after every property row; its proportion of 1 lets it take
    // the panel's spare height.
    for (wxXmlNode* c = definition->GetChildren(); c != nullptr; c = c->GetNext()) {
        if (isElementNamed(c, "content")) {
            auto* text = new xmlTextCtrl(parent, element, c);
            // It has no label of its own: the panel's heading says what it holds.
            setScreenReaderName(text, caption);
            body->Add(text, 1, wxEXPAND | wxALL, border);
            shown = true;
        }
    }
    // shown counts properties, actions and content, so the note appears only when none of them
    // exists.
    if (!shown && !isTrue(definition, "suppress-no-properties")) {
        body->Add(disabledText(parent, "This item has no properties by itself."), 0, wxALL, border);
    }
    std::string comment = elementComment(element, definition);
    if (!comment.empty()) {
        // Borderless, read-only and in the panel's background colour, the comment reads like a
        // label yet wraps; with no vertical scrollbar, commentSize must supply its full height.
        auto* text =
            new wxTextCtrl(parent, wxID_ANY, toWide(comment), wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL);
        text->SetBackgroundColour(GetBackgroundColour());
        text->SetMinSize(commentSize(text, toWide(comment), rowsWidth));
        body->Add(text, 0, wxEXPAND | wxALL, border);
    }
    sizer->Add(body, 1, wxEXPAND | wxALL, border);

    auto* replaceBox = new wxBoxSizer(wxVERTICAL);
    // The box is added even when empty, and no line is drawn above it.
    if (isTrue(definition, "suppress-replacement")) {
        sizer->Add(replaceBox, 0, wxALL, border);
    } else {
        addLine(parent, sizer);
        if (item != nullptr && !canReplace(*item)) {
            replaceBox->Add(disabledText(parent, "This item can not be replaced."), 0, wxALL,
                            border);
            sizer->Add(replaceBox, 0, wxALL, border);
        } else {
            const char* const heading = "You can replace this item with:";
            replaceBox->Add(new wxStaticText(parent, wxID_ANY, heading), 0, wxALL, border);
            // Without an item the chooser is built from an empty allowed set.
            choices = buildChoiceTree(parent, item != nullptr ? allowedSet(*item) : std::string());
            nameChoiceTree(choices, heading);
            replaceBox->Add(choices, 1, wxEXPAND | wxALL, border);
            replaceBox->Add(new wxButton(parent, replaceButtonId, "Replace this item"), 0, wxALL,
                            border);
            // Not stretched: the toolkit would reserve as much height for the chooser as for all
            // the property rows together, and a long panel would outgrow the screen.
            sizer->Add(replaceBox, 0, wxEXPAND | wxALL, border);
        }
    }

    auto* deleteBox = new wxBoxSizer(wxVERTICAL);
    // When deletion is suppressed, deleteBox stays empty but is still added below.
    if (!isTrue(definition, "suppress-deletion")) {
        addLine(parent, sizer);
        if (item != nullptr && !canDelete(*item)) {
            deleteBox->Add(disabledText(parent, "This item can not be deleted."), 0, wxALL, border);
        } else {
            deleteBox->Add(new wxButton(parent, deleteButtonId, "Delete this item"), 0, wxALL,
                           border);
        }
    }
    sizer->Add(deleteBox, 0, wxALL, border);
    return choices;
}
