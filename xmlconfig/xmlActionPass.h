#pragma once

#include "support/passwordTransform.h"

#include <string>

class wxXmlNode;
class xmlSchemaIndex;

// One run of the "onload" or "onstore" action lists over a configuration document. It lives only
// during that run and borrows everything it points to.
struct xmlActionPass {
    // Runs the element's action lists, then those of its descendants, depth first in document
    // order. An element without a definition (or a text or comment node) is left alone together
    // with everything below it: the schema says nothing about its attributes or its children.
    void applyToElement(wxXmlNode* definition, wxXmlNode* element);

    // Runs the actions from firstAction on over one element, starting from value. Without a
    // transform callback a transform action ends the list, so that no later action can store a
    // value that was meant to be transformed (a password would be written in the clear). A store
    // or delete without a property name is skipped: an attribute needs a name.
    void runActionList(wxXmlNode* firstAction, wxXmlNode* element, std::string value);

    std::string action;
    const xmlSchemaIndex* index;
    transformClosure* transform;

private:
    void runListsOf(wxXmlNode* definition, wxXmlNode* element);
};
