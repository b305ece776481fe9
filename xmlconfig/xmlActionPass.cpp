/*
 * Walks a configuration's element tree alongside the schema's definitions and runs the action
 * lists named by the pass's action. applyToElement pairs each child element with the definition
 * the index gives for the child set at its position. runListsOf finds the lists each property of a
 * definition holds. runActionList carries one attribute's value through transform, store and
 * delete steps. The index and the transform callback are borrowed for the pass.
 */
#include "xmlconfig/xmlActionPass.h"

#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"
#include "xmlconfig/xmlSchemaIndex.h"

#include <utility>
#include <vector>
#include <wx/xml/xml.h>

void xmlActionPass::applyToElement(wxXmlNode* definition, wxXmlNode* element) {
    // A work list in place of recursion: a deeply nested configuration must not exhaust the
    // stack. Children go on in reverse so that they come off in document order, each one's
    // subtree before its next sibling.
    std::vector<std::pair<wxXmlNode*, wxXmlNode*>> pending{{definition, element}};
    std::vector<std::pair<wxXmlNode*, wxXmlNode*>> children;
    while (!pending.empty()) {
        auto [d, e] = pending.back();
        pending.pop_back();
        if (d == nullptr || e == nullptr || e->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        runListsOf(d, e);
        children.clear();
        // position counts every child node, text and comments included, not only elements, and
        // childSetAt receives that count.
        std::size_t position = 0;
        for (wxXmlNode* c = e->GetChildren(); c != nullptr; c = c->GetNext(), ++position) {
            if (c->GetType() == wxXML_ELEMENT_NODE) {
                std::string set = index->childSetAt(d, position);
                // definitionOf may give null for a child the set does not describe. The pair is
                // still queued, and it is skipped when it comes off the list.
                children.emplace_back(index->definitionOf(set, c), c);
            }
        }
        // Example: children A, B and C are pushed as C, B, A, so back() yields A first. A's own
        // children are then pushed above B and run before it.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void xmlActionPass::runListsOf(wxXmlNode* definition, wxXmlNode* element) {
    for (wxXmlNode* p = definition->GetChildren(); p != nullptr; p = p->GetNext()) {
        if (!isElementNamed(p, "property")) {
            continue;
        }
        for (wxXmlNode* list = p->GetChildren(); list != nullptr; list = list->GetNext()) {
            if (!isElementNamed(list, action.c_str())) {
                continue;
            }
            // Read anew for every list: an earlier list of the same property may have changed it.
            std::string name = xmlAttribute(p, "name").asString();
            // A property is acted on only when the element carries its attribute. Each list starts
            // from the attribute's current value, which an earlier list may have stored.
            if (!name.empty() && element->HasAttribute(toWide(name))) {
                runActionList(list->GetChildren(), element, xmlAttribute(element, name).asString());
            }
        }
    }
}

void xmlActionPass::runActionList(wxXmlNode* firstAction, wxXmlNode* element, std::string value) {
    for (wxXmlNode* a = firstAction; a != nullptr; a = a->GetNext()) {
        if (isElementNamed(a, "transform")) {
            if (transform == nullptr) {
                return;
            }
            // The callback receives the action's name and the current value. Its result replaces
            // the value for the rest of the list.
            value = (*transform)(std::make_pair(xmlAttribute(a, "name").asString(), value));
        } else if (isElementNamed(a, "store")) {
            std::string property = xmlAttribute(a, "property").asString();
            if (!property.empty()) {
                // The current value may be stored into a different attribute from the one it was
                // read from.
                xmlAttribute(element, property).set(value);
            }
        } else if (isElementNamed(a, "delete")) {
            std::string property = xmlAttribute(a, "property").asString();
            if (!property.empty()) {
                element->DeleteAttribute(toWide(property));
            }
        }
    }
}
