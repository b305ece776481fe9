/*
 * Indexes a schema document's node definitions and templates, and checks configuration elements
 * against them. build reads only the direct children of root: each "node" element is filed under
 * every set its "in" children name, and each "template" under its "set-name". Lookups go from a
 * set and an element name to a definition. childSet and childSetAt give the set a child is looked
 * up in, from the parent definition's "children" rule, and conforms applies this level by level
 * over a whole subtree.
 */
#include "xmlconfig/xmlSchemaIndex.h"

#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <utility>
#include <vector>
#include <wx/xml/xml.h>

namespace {

std::string text(wxXmlNode* node, const char* attribute) {
    return xmlAttribute(node, attribute).asString();
}

// The definition's own part of conformance: the name and the attributes it requires.
bool matchesItself(wxXmlNode* element, wxXmlNode* definition) {
    // A null definition fails here too, so in conforms a child whose name its set does not hold
    // fails the whole check.
    if (element == nullptr || definition == nullptr || element->GetType() != wxXML_ELEMENT_NODE ||
        element->GetName() != definition->GetAttribute("name", wxString())) {
        return false;
    }
    // Only direct "property" children count, and only those not marked optional must appear as
    // attributes.
    for (wxXmlNode* p = definition->GetChildren(); p != nullptr; p = p->GetNext()) {
        if (isElementNamed(p, "property") && !xmlAttribute(p, "optional").asBool() &&
            !element->HasAttribute(p->GetAttribute("name", wxString()))) {
            return false;
        }
    }
    return true;
}

} // namespace

void xmlSchemaIndex::build() {
    // Clearing first lets build run again after root changes without keeping stale entries.
    nodesBySet.clear();
    nodeListBySet.clear();
    rootSet.clear();
    templatesBySet.clear();
    defaultTemplateBySet.clear();
    if (root == nullptr) {
        return;
    }
    rootSet = text(root, "root-set");
    for (wxXmlNode* child = root->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (isElementNamed(child, "template")) {
            std::string set = text(child, "set-name");
            // A set's templates keep document order; with several of type "default", the last one
            // is the default.
            templatesBySet[set].push_back(child);
            if (text(child, "type") == "default") {
                defaultTemplateBySet[set] = child;
            }
        } else if (isElementNamed(child, "node")) {
            std::string name = text(child, "name");
            // A node with no "in" child, or whose "in" has no "set", is indexed nowhere; one named
            // in two sets is filed under both.
            for (wxXmlNode* in = child->GetChildren(); in != nullptr; in = in->GetNext()) {
                wxString set;
                if (isElementNamed(in, "in") && in->GetAttribute("set", &set)) {
                    // A second definition of one name in a set replaces the first in the map,
                    // while the list keeps both.
                    nodesBySet[toNarrow(set)][name] = child;
                    nodeListBySet[toNarrow(set)].push_back(child);
                }
            }
        }
    }
}

wxXmlNode* xmlSchemaIndex::findNode(const std::string& set, const std::string& name) const {
    auto inSet = nodesBySet.find(set);
    if (inSet == nodesBySet.end()) {
        return nullptr;
    }
    auto found = inSet->second.find(name);
    return found == inSet->second.end() ? nullptr : found->second;
}

wxXmlNode* xmlSchemaIndex::definitionOf(const std::string& set, const wxXmlNode* node) const {
    return node != nullptr && node->GetType() == wxXML_ELEMENT_NODE
               ? findNode(set, toNarrow(node->GetName()))
               : nullptr;
}

wxXmlNode* xmlSchemaIndex::rootDefinition(const wxXmlNode* root) const {
    return definitionOf(rootSet, root);
}

bool schemaDescribesRoot(const wxXmlDocument& schema, const wxXmlNode* root) {
    // A throwaway index is built on every call.
    xmlSchemaIndex index;
    index.root = schema.GetRoot();
    index.build();
    return index.rootDefinition(root) != nullptr;
}

std::string xmlSchemaIndex::childSet(wxXmlNode* child, wxXmlNode* parentDefinition,
                                     wxXmlNode* parentElement) const {
    if (parentElement == nullptr) {
        return rootSet;
    }
    std::size_t position = 0;
    // The position counts text and comment nodes too, as childSetAt expects.
    for (wxXmlNode* c = parentElement->GetChildren(); c != nullptr; c = c->GetNext(), ++position) {
        if (c == child) {
            return childSetAt(parentDefinition, position);
        }
    }
    return std::string();
}

std::string xmlSchemaIndex::childSetAt(wxXmlNode* parentDefinition, std::size_t position) const {
    if (parentDefinition == nullptr) {
        return std::string();
    }
    std::string children = text(parentDefinition, "children");
    // Under "sequence" every position shares one set; under "strict-sequence" position n takes the
    // "from-set" of the definition's n-th "child" element. For example, with entries "a" and "b",
    // position 1 gives "b" and position 2 the empty text.
    if (children == "sequence") {
        return text(parentDefinition, "child-set");
    }
    if (children == "strict-sequence") {
        std::size_t entry = 0;
        for (wxXmlNode* c = parentDefinition->GetChildren(); c != nullptr; c = c->GetNext()) {
            if (isElementNamed(c, "child") && entry++ == position) {
                return text(c, "from-set");
            }
        }
    }
    // Any other rule, and a position past the entries, gives the empty text.
    return std::string();
}

bool xmlSchemaIndex::conforms(wxXmlNode* element, wxXmlNode* definition) const {
    // A work list in place of recursion: a deeply nested clipboard text must not exhaust the stack.
    std::vector<std::pair<wxXmlNode*, wxXmlNode*>> pending{{element, definition}};
    // Pairs are checked depth first, last child first, and the first mismatch ends the whole
    // check.
    while (!pending.empty()) {
        auto [e, d] = pending.back();
        pending.pop_back();
        if (!matchesItself(e, d)) {
            return false;
        }
        std::string children = text(d, "children");
        // Any other children rule leaves the element's children unexamined.
        if (children != "sequence" && children != "strict-sequence") {
            continue;
        }
        std::size_t entries = 0;
        if (children == "strict-sequence") {
            for (wxXmlNode* c = d->GetChildren(); c != nullptr; c = c->GetNext()) {
                entries += isElementNamed(c, "child") ? 1 : 0;
            }
        }
        std::size_t position = 0;
        for (wxXmlNode* c = e->GetChildren(); c != nullptr; c = c->GetNext(), ++position) {
            if (children == "sequence" && c->GetType() != wxXML_ELEMENT_NODE) {
                continue;
            }
            // Every child node must be an element with an entry of its own, and after the loop the
            // count must match exactly. With two entries, a third element fails at position 2, and
            // a single element fails because 1 differs from 2.
            if (children == "strict-sequence" &&
                (position >= entries || c->GetType() != wxXML_ELEMENT_NODE)) {
                return false;
            }
            // The pair goes in even when the set holds no definition for the child; it then fails
            // in matchesItself.
            pending.emplace_back(c, definitionOf(childSetAt(d, position), c));
        }
        if (children == "strict-sequence" && position != entries) {
            return false;
        }
    }
    return true;
}
