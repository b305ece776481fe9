/*
 * Matches a node's type and name; null never matches.
 */
#include "xmlconfig/xmlNodeName.h"

#include <wx/xml/xml.h>

bool isElementNamed(const wxXmlNode* node, const char* name) {
    return node != nullptr && node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}
