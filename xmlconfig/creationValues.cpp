/*
 * Fills a new element from its schema definition and picks the node a template inserts; both walk
 * only the direct children of the node they are given.
 */
#include "xmlconfig/creationValues.h"

#include "xmlconfig/elementText.h"
#include "xmlconfig/xmlNodeName.h"

#include <wx/xml/xml.h>

void fillCreationValues(wxXmlNode* element, wxXmlNode* definition) {
    for (wxXmlNode* c = definition->GetChildren(); c != nullptr; c = c->GetNext()) {
        if (isElementNamed(c, "property")) {
            wxString name = c->GetAttribute("name", wxString());
            if (!name.empty()) {
                element->AddAttribute(name, c->GetAttribute("creation-value", wxString()));
            }
        } else if (isElementNamed(c, "content")) {
            setElementText(element, c->GetAttribute("creation-value", wxString()));
        }
    }
}

wxXmlNode* templateContent(wxXmlNode* templateNode) {
    // A null template gives null, and so does a template with no children.
    wxXmlNode* content = templateNode ? templateNode->GetChildren() : nullptr;
    return content && content->GetType() == wxXML_ELEMENT_NODE ? content : nullptr;
}
