/*
 * Steps one node forward in document order, climbing parents when a subtree ends; the node must
 * not be null.
 */
#include "xmlconfig/xmlNodeWalk.h"

#include <wx/xml/xml.h>

const wxXmlNode* nextInDocument(const wxXmlNode* node) {
    if (node->GetChildren() != nullptr) {
        return node->GetChildren();
    }
    while (node != nullptr && node->GetNext() == nullptr) {
        node = node->GetParent();
    }
    return node != nullptr ? node->GetNext() : nullptr;
}
