#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <string>

class wxXmlDocument;
class wxXmlNode;

// Lookup of a schema's node definitions and templates by set and name. It points into the schema
// document and owns nothing of it: the document must outlive the index and every definition
// taken from it. Set root, then call build.
class xmlSchemaIndex {
public:
    // Forgets what an earlier build found, then indexes the children of root. Without a root (the
    // schema file was missing or malformed) the index stays empty.
    void build();

    // The definition of an element name in a set; null when the set holds none.
    wxXmlNode* findNode(const std::string& set, const std::string& name) const;

    // The definition of a configuration node in a set; null for no node, for a node that is no
    // element (text and comment nodes have names too, "text" and "comment"), and for a name the
    // set does not hold.
    wxXmlNode* definitionOf(const std::string& set, const wxXmlNode* node) const;

    // The definition of a configuration's root element in the root set; null without a root or
    // when the schema does not describe it.
    wxXmlNode* rootDefinition(const wxXmlNode* root) const;

    // The allowed set of child, a child node of parentElement whose definition is
    // parentDefinition; the root set when parentElement is null. The empty text when the parent
    // has no definition or child is not one of its children.
    std::string childSet(wxXmlNode* child, wxXmlNode* parentDefinition,
                         wxXmlNode* parentElement) const;

    // The allowed set of the child node at a position (0 for the first, counting every kind of
    // node) below an element whose definition is parentDefinition (null: the empty text).
    std::string childSetAt(wxXmlNode* parentDefinition, std::size_t position) const;

    // Whether an element and its descendants match a definition: its name, the attributes of its
    // non-optional properties, and its children as the definition's children rule demands. Below
    // "sequence" text and comment nodes are passed over (the element's text is not examined);
    // below "strict-sequence" every child node takes a position, and one that is no element fails.
    bool conforms(wxXmlNode* element, wxXmlNode* definition) const;

    wxXmlNode* root = nullptr;
    std::map<std::string, std::map<std::string, wxXmlNode*>> nodesBySet;
    std::map<std::string, std::list<wxXmlNode*>> nodeListBySet;
    std::string rootSet;
    std::map<std::string, std::list<wxXmlNode*>> templatesBySet;
    std::map<std::string, wxXmlNode*> defaultTemplateBySet;
};

// Whether the schema document describes the element as a configuration's root: a schema file
// that describes nothing (an install gone wrong) runs no pass over a configuration, and so
// enciphers no password.
bool schemaDescribesRoot(const wxXmlDocument& schema, const wxXmlNode* root);
