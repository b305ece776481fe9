/*
 * Finds the first node, in document order, whose written form holds a piece longer than
 * longestXmlPiece, and words the reason. Each node is measured by copying just its own part into a
 * fresh document: an element's tag without children, or any other node inside a small holder
 * element. That document is written as text and handed to xmlLongestPiece, so escapes count as the
 * writer adds them.
 */
#include "xmlconfig/xmlOverlongPiece.h"

#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNesting.h"
#include "xmlconfig/xmlNodeWalk.h"
#include "xmlconfig/xmlTextOutput.h"

#include <wx/xml/xml.h>

namespace {

// The document takes the node as its root and frees it with itself; a write that fails counts as
// 0, which is never too long.
std::size_t longestWrittenPiece(wxXmlNode* root) {
    wxXmlDocument alone;
    alone.SetRoot(root);
    std::string text;
    return writeXmlText(alone, text) ? xmlLongestPiece(text) : 0;
}

// The longest piece the node makes in a written file: an element's tag, or the node itself. With
// `only`, an element's tag is measured with that one of its attributes.
std::size_t writtenLength(const wxXmlNode* node, const wxXmlAttribute* only = nullptr) {
    if (node->GetType() == wxXML_ELEMENT_NODE) {
        // The copy has no children, so the piece measured is the tag, not a text further down;
        // with only given, just that attribute goes into it.
        auto* tag = new wxXmlNode(wxXML_ELEMENT_NODE, node->GetName());
        for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
            if (only == nullptr || a == only) {
                tag->AddAttribute(a->GetName(), a->GetValue());
            }
        }
        return longestWrittenPiece(tag);
    }
    // The holder's own tags are a few bytes, so a piece past the limit is the copied node's own.
    auto* holder = new wxXmlNode(wxXML_ELEMENT_NODE, "x");
    holder->AddChild(new wxXmlNode(node->GetType(), node->GetName(), node->GetContent()));
    return longestWrittenPiece(holder);
}

std::string tooLong(const std::string& what) {
    return what + " longer than " + std::to_string(longestXmlPiece) +
           " bytes, which the programs do not load";
}

std::string reasonFor(const wxXmlNode* node) {
    const wxXmlNode* parent = node->GetParent();
    bool inElement = parent != nullptr && parent->GetType() == wxXML_ELEMENT_NODE;
    std::string element = inElement ? "a \"" + toNarrow(parent->GetName()) + "\" element" : "";
    switch (node->GetType()) {
    case wxXML_ELEMENT_NODE: {
        // Measured as written: escapes make a value longer.
        const wxXmlAttribute* longest = nullptr;
        std::size_t longestLength = 0;
        // Ties keep the first attribute; the one named is the longest alone, even when only all
        // attributes together pass the limit.
        for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
            std::size_t length = writtenLength(node, a);
            if (longest == nullptr || length > longestLength) {
                longest = a;
                longestLength = length;
            }
        }
        std::string self = "a \"" + toNarrow(node->GetName()) + "\" element";
        // With no attributes the tag is the name alone, so the name is what is too long.
        if (longest == nullptr) {
            return tooLong("the name of " + self + " is");
        }
        return tooLong("the attribute \"" + toNarrow(longest->GetName()) + "\" of " + self +
                       " makes its tag");
    }
    case wxXML_TEXT_NODE:
    case wxXML_CDATA_SECTION_NODE:
        return tooLong(inElement ? "the text of " + element + " is"
                                 : "a text outside the elements is");
    case wxXML_COMMENT_NODE:
        return tooLong(inElement ? "a comment in " + element + " is"
                                 : "a comment outside the elements is");
    default:
        return tooLong(inElement ? "a piece of markup in " + element + " is"
                                 : "a piece of markup outside the elements is");
    }
}

} // namespace

std::string overlongPiece(const wxXmlDocument& document) {
    // A parent's tag is measured before its children, so an element whose tag is too long is
    // reported ahead of anything inside it.
    for (const wxXmlNode* node = document.GetDocumentNode()->GetChildren(); node != nullptr;
         node = nextInDocument(node)) {
        if (writtenLength(node) > longestXmlPiece) {
            return reasonFor(node);
        }
    }
    return std::string();
}
