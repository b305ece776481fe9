/*
 * Ties configuration properties to widgets. The validator finds its window's mediator side by
 * dynamic_cast and forwards Validate and both transfers to it. Each control's load reads the
 * property's attribute, or the element's text for a content node, and store writes it back,
 * removing the attribute for an empty text, the empty choice or an undetermined box. The combo box
 * converts between stored values and shown labels through two maps built from the property's
 * option children. With no element, load and store do nothing and report success.
 */
#include "xmlconfig/editor/propertyControls.h"

#include "xmlconfig/elementText.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <wx/xml/xml.h>

namespace {

const char* const emptyChoice = "<empty>";

bool flag(wxXmlNode* node, const char* name) {
    return xmlAttribute(node, name).asBool();
}

wxString propertyName(wxXmlNode* property) {
    return property->GetAttribute("name", wxString());
}

// Writes the property's attribute, or removes it for an absent value.
void storeAttribute(wxXmlNode* element, wxXmlNode* property, const wxString* value) {
    if (value != nullptr) {
        setAttributeValue(element, propertyName(property), *value);
    } else {
        element->DeleteAttribute(propertyName(property));
    }
}

// The toolkit can mask only a single line: a password asked for on several lines gets one line,
// so that it is never shown in the clear.
long textStyle(wxXmlNode* property) {
    // A password is masked even when multi-line is also set.
    if (flag(property, "password")) {
        return wxTE_PASSWORD;
    }
    return flag(property, "multi-line") ? wxTE_MULTILINE : 0;
}

} // namespace

xmlMediator* xmlPropertyValidator::mediator() const {
    // Each control derives from both its wx class and xmlMediator, so the window the validator is
    // attached to can be cast across to its mediator.
    return dynamic_cast<xmlMediator*>(GetWindow());
}

bool xmlPropertyValidator::Validate(wxWindow*) {
    return mediator()->validate();
}

bool xmlPropertyValidator::TransferToWindow() {
    return mediator()->load();
}

bool xmlPropertyValidator::TransferFromWindow() {
    return mediator()->store();
}

xmlTextCtrl::xmlTextCtrl(wxWindow* parent, wxXmlNode* e, wxXmlNode* p)
    : wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, textStyle(p),
                 xmlPropertyValidator()),
      xmlMediator(e, p) {}

bool xmlTextCtrl::load() {
    if (element == nullptr) {
        return true;
    }
    if (isElementNamed(property, "property")) {
        // An absent attribute shows as empty text.
        ChangeValue(element->GetAttribute(propertyName(property), wxString()));
    } else if (isElementNamed(property, "content")) {
        ChangeValue(elementText(element));
    }
    return true;
}

bool xmlTextCtrl::store() {
    if (element == nullptr) {
        return true;
    }
    wxString text = GetValue();
    if (isElementNamed(property, "property")) {
        // An empty text removes the attribute rather than storing an empty value.
        storeAttribute(element, property, text.empty() ? nullptr : &text);
    } else if (isElementNamed(property, "content")) {
        setElementText(element, text);
    }
    return true;
}

xmlComboBox::xmlComboBox(wxWindow* parent, wxXmlNode* e, wxXmlNode* p)
    : wxComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                 wxCB_READONLY | wxCB_DROPDOWN, xmlPropertyValidator()),
      xmlMediator(e, p) {
    // For an optional property the first entry stands for no value; choosing it removes the
    // attribute.
    if (flag(p, "optional")) {
        Append(emptyChoice);
    }
    for (wxXmlNode* o = p->GetChildren(); o != nullptr; o = o->GetNext()) {
        if (!isElementNamed(o, "option")) {
            continue;
        }
        std::string value = xmlAttribute(o, "value").asString();
        // An option without a label is shown by its value.
        std::string label = xmlAttribute(o, "label", value).asString();
        labelByValue[value] = label;
        valueByLabel[label] = value;
        Append(toWide(label));
    }
}

void xmlComboBox::show(const wxString& label) {
    // The match is case-sensitive; a label not in the list gives wxNOT_FOUND, which leaves nothing
    // selected.
    SetSelection(FindString(label, true));
}

bool xmlComboBox::load() {
    if (element == nullptr) {
        return true;
    }
    wxString value;
    if (element->GetAttribute(propertyName(property), &value)) {
        auto found = labelByValue.find(toNarrow(value));
        // A stored value that matches no option leaves nothing selected.
        show(found == labelByValue.end() ? wxString() : toWide(found->second));
    } else {
        // With no attribute, an option whose value is empty is shown; failing that the empty
        // entry, which exists only when the property is optional.
        auto found = labelByValue.find(std::string());
        show(found == labelByValue.end() ? wxString(emptyChoice) : toWide(found->second));
    }
    return true;
}

bool xmlComboBox::store() {
    if (element == nullptr) {
        return true;
    }
    int selected = GetSelection();
    // With nothing selected, the empty label matches no option unless one has an empty label, so
    // an empty value is written.
    wxString shown = selected == wxNOT_FOUND ? wxString() : GetString(selected);
    if (shown == emptyChoice) {
        storeAttribute(element, property, nullptr);
        return true;
    }
    auto found = valueByLabel.find(toNarrow(shown));
    wxString value = found == valueByLabel.end() ? wxString() : toWide(found->second);
    storeAttribute(element, property, &value);
    return true;
}

xmlCheckBox::xmlCheckBox(wxWindow* parent, wxXmlNode* e, wxXmlNode* p)
    : wxCheckBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                 flag(p, "optional") ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : wxCHK_2STATE,
                 xmlPropertyValidator()),
      xmlMediator(e, p) {}

bool xmlCheckBox::load() {
    if (element == nullptr) {
        return true;
    }
    wxString value;
    if (element->GetAttribute(propertyName(property), &value)) {
        // Any stored text other than "true" shows as unchecked.
        Set3StateValue(value == "true" ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    } else {
        Set3StateValue(Is3State() ? wxCHK_UNDETERMINED : wxCHK_UNCHECKED);
    }
    return true;
}

bool xmlCheckBox::store() {
    if (element == nullptr) {
        return true;
    }
    wxCheckBoxState state = Get3StateValue();
    wxString value = state == wxCHK_CHECKED ? "true" : "false";
    // Only the undetermined state removes the attribute, so an optional property left unset stays
    // absent.
    storeAttribute(element, property, state == wxCHK_UNDETERMINED ? nullptr : &value);
    return true;
}
