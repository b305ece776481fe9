/*
 * Reads and writes an element's text through one helper, so reading and writing always address the
 * same child, the first text or CDATA child.
 */
#include "xmlconfig/elementText.h"

#include <wx/xml/xml.h>

namespace {

// Comments and child elements are passed over, and only the first match counts: later text
// children are neither read nor changed.
wxXmlNode* textChild(const wxXmlNode* element) {
    for (wxXmlNode* c = element->GetChildren(); c != nullptr; c = c->GetNext()) {
        if (c->GetType() == wxXML_TEXT_NODE || c->GetType() == wxXML_CDATA_SECTION_NODE) {
            return c;
        }
    }
    return nullptr;
}

} // namespace

wxString elementText(const wxXmlNode* element) {
    const wxXmlNode* text = textChild(element);
    return text ? text->GetContent() : wxString();
}

void setElementText(wxXmlNode* element, const wxString& text) {
    if (wxXmlNode* child = textChild(element)) {
        child->SetContent(text);
    } else {
        element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
    }
}
