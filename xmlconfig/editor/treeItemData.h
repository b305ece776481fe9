#pragma once

#include <wx/treebase.h>

class wxXmlNode;

// The data of an item of the configuration tree: an element with its definition (null when the
// allowed set has none), or the place where a new child of an element can be inserted.
struct xmlTreeItemData : public wxTreeItemData {
    enum { elementItem = 0, insertPlaceholder = 1 };

    xmlTreeItemData(int k, wxXmlNode* e, wxXmlNode* d) : kind(k), element(e), definition(d) {}

    int kind;
    wxXmlNode* element;
    wxXmlNode* definition;
};

// The data of a selectable item of a choice tree: a definition to make a new element from, or an
// element to insert as a copy.
struct choiceTreeItemData : public wxTreeItemData {
    enum { definitionChoice = 0, copyChoice = 1 };

    choiceTreeItemData(int k, wxXmlNode* n) : kind(k), node(n) {}

    int kind;
    wxXmlNode* node;
};
