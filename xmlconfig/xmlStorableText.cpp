/*
 * Finds what would keep a document from being written as XML and loaded back, worded as a reason.
 * The root's element height is checked against deepestXmlNesting first, so a tree that is too deep
 * is reported ahead of any character problem. Then every node, the document node included, is
 * visited in document order. The first duplicate attribute name or character outside XML is
 * reported.
 */
#include "xmlconfig/xmlStorableText.h"

#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlElementDepth.h"
#include "xmlconfig/xmlNesting.h"
#include "xmlconfig/xmlNodeWalk.h"

#include <cstdio>
#include <set>
#include <wx/xml/xml.h>

namespace {

// The characters of XML: no other control characters, no surrogates (a text holds whole code
// points), no U+FFFE and U+FFFF, nothing beyond U+10FFFF.
bool storable(wxUniChar c) {
    // Tab, line feed and carriage return are the only control characters allowed; U+0007 and
    // U+FFFE, for example, are refused.
    wxUint32 code = c.GetValue();
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code < 0xD800) ||
           (code >= 0xE000 && code < 0xFFFE) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace

std::string unstorableCharacter(const wxString& text) {
    for (wxUniChar c : text) {
        if (!storable(c)) {
            char code[16];
            // %04X pads to at least four hex digits, so a bell character gives "U+0007".
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.GetValue()));
            return code;
        }
    }
    return std::string();
}

// For example: the attribute "k" of a "server" element holds the character U+0001, which an XML
// file cannot carry.
std::string cannotCarry(const std::string& where, const std::string& code) {
    return where + " holds the character " + code + ", which an XML file cannot carry";
}

namespace {

std::string unstorableIn(const wxXmlNode* node) {
    std::string code;
    if (node->GetType() == wxXML_ELEMENT_NODE) {
        std::set<wxString> names;
        for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
            // A repeated name is reported at its second occurrence, before that attribute's value
            // is examined; attribute names themselves are not checked for characters.
            if (!names.insert(a->GetName()).second) {
                return "a \"" + toNarrow(node->GetName()) + "\" element carries the attribute \"" +
                       toNarrow(a->GetName()) + "\" twice, which XML does not allow";
            }
            if (!(code = unstorableCharacter(a->GetValue())).empty()) {
                return cannotCarry("the attribute \"" + toNarrow(a->GetName()) + "\" of a \"" +
                                       toNarrow(node->GetName()) + "\" element",
                                   code);
            }
        }
        return std::string();
    }
    // Every non-element node is judged by its content, comments included, and is named as the text
    // of its parent element.
    if (!(code = unstorableCharacter(node->GetContent())).empty()) {
        const wxXmlNode* parent = node->GetParent();
        std::string owner = parent != nullptr && parent->GetType() == wxXML_ELEMENT_NODE
                                ? "the text of a \"" + toNarrow(parent->GetName()) + "\" element"
                                : "a text outside the elements";
        return cannotCarry(owner, code);
    }
    return std::string();
}

} // namespace

std::string unstorableText(const wxXmlDocument& document) {
    if (elementHeight(document.GetRoot()) > deepestXmlNesting) {
        return "its elements nest deeper than " + std::to_string(deepestXmlNesting) +
               " levels, which the programs do not load";
    }
    for (const wxXmlNode* node = document.GetDocumentNode(); node != nullptr;
         node = nextInDocument(node)) {
        std::string reason = unstorableIn(node);
        if (!reason.empty()) {
            return reason;
        }
    }
    return std::string();
}
