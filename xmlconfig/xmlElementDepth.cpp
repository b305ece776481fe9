/*
 * Measures how deep an element stands and how tall its subtree is, counting only element nodes,
 * and combines the two into the check against deepestXmlNesting. elementLevel climbs the parents.
 * elementHeight walks the subtree in preorder without recursion, going down to the first child
 * element and climbing back to the next following element.
 */
#include "xmlconfig/xmlElementDepth.h"

#include "xmlconfig/xmlNesting.h"

#include <algorithm>
#include <wx/xml/xml.h>

std::size_t elementLevel(const wxXmlNode* element) {
    std::size_t level = 0;
    for (const wxXmlNode* n = element; n != nullptr; n = n->GetParent()) {
        // The document node above the root is not an element and adds nothing, so the root gives
        // 1.
        level += n->GetType() == wxXML_ELEMENT_NODE ? 1 : 0;
    }
    return level;
}

std::size_t elementHeight(const wxXmlNode* element) {
    if (element == nullptr || element->GetType() != wxXML_ELEMENT_NODE) {
        return 0;
    }
    std::size_t level = 1, highest = 1;
    const wxXmlNode* node = element;
    while (true) {
        const wxXmlNode* child = node->GetChildren();
        while (child != nullptr && child->GetType() != wxXML_ELEMENT_NODE) {
            child = child->GetNext();
        }
        if (child != nullptr) {
            node = child;
            // level is node's depth relative to element, which counts as 1.
            highest = std::max(highest, ++level);
            continue;
        }
        // Up to the first ancestor, within the element, that has a following element.
        while (node != element) {
            const wxXmlNode* next = node->GetNext();
            while (next != nullptr && next->GetType() != wxXML_ELEMENT_NODE) {
                next = next->GetNext();
            }
            if (next != nullptr) {
                node = next;
                break;
            }
            node = node->GetParent();
            --level;
        }
        // node is back at element only after every descendant has been visited. The element's own
        // siblings are never looked at.
        if (node == element) {
            return highest;
        }
    }
}

bool fitsLoadableDepth(std::size_t level, const wxXmlNode* element) {
    // Example: an element of height 3 put at level 2 spans levels 2 to 4, so 2 - 1 + 3 = 4 must
    // not exceed the limit.
    return level - 1 + elementHeight(element) <= deepestXmlNesting;
}
