#pragma once

#include <string>

class wxXmlNode;
class wxString;

// Narrow-text access to one element of a toolkit XML tree. Narrow texts are in the process
// locale's encoding; a text that cannot be converted reads as the empty text, never as a part.

class xmlAttribute {
public:
    xmlAttribute(wxXmlNode* element, const std::string& name, const std::string& defaultValue = "");

    // The value of the first attribute of that name, or the default when there is none.
    std::string asString() const;
    // The decimal number the text begins with; 0 when there is none or it is out of 32-bit range.
    long asInt() const;
    // True exactly when the text is "true".
    bool asBool() const;
    // Gives the value to the first attribute of that name, or appends a new attribute.
    xmlAttribute& set(const std::string& value);

private:
    wxXmlNode* element;
    std::string name;
    std::string defaultValue;
};

class xmlElement {
public:
    explicit xmlElement(wxXmlNode* n) : node(n) {}

    std::string name() const;
    xmlAttribute attribute(const char* attributeName) const;

    wxXmlNode* node;
};

// Wide-text setter: the first attribute of that name gets the value, or one is appended. An empty
// name writes nothing.
void setAttributeValue(wxXmlNode* element, const wxString& name, const wxString& value);

// Conversions between the tree's wide texts and narrow texts; a failed conversion gives "".
std::string toNarrow(const wxString& text);
wxString toWide(const std::string& text);
