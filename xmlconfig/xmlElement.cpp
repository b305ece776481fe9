/*
 * Converts between the toolkit's wide texts and locale-encoded narrow texts, and reads attributes
 * with a default, as text, number or flag. Every lookup goes through findAttribute, so reads and
 * writes always address the first attribute of a name.
 */
#include "xmlconfig/xmlElement.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <wx/xml/xml.h>

std::string toNarrow(const wxString& text) {
    wxCharBuffer narrow = text.mb_str(wxConvLibc);
    // A character the locale cannot represent makes the conversion fail as a whole.
    if (!text.empty() && narrow.length() == 0) {
        return std::string();
    }
    return std::string(narrow.data(), narrow.length());
}

wxString toWide(const std::string& text) {
    if (text.empty()) {
        return wxString();
    }
    // The explicit length converts exactly size() bytes rather than stopping at a null byte. The
    // empty check above skips the conversion altogether.
    wxString wide(text.data(), wxConvLibc, text.size());
    return wide;
}

namespace {

wxXmlAttribute* findAttribute(wxXmlNode* element, const wxString& name) {
    for (wxXmlAttribute* a = element->GetAttributes(); a != nullptr; a = a->GetNext()) {
        if (a->GetName() == name) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

xmlAttribute::xmlAttribute(wxXmlNode* e, const std::string& n, const std::string& d)
    : element(e), name(n), defaultValue(d) {}

std::string xmlAttribute::asString() const {
    wxXmlAttribute* found = findAttribute(element, toWide(name));
    // A missing attribute gives the default, but an attribute whose value fails to convert gives
    // "", not the default.
    return found ? toNarrow(found->GetValue()) : defaultValue;
}

long xmlAttribute::asInt() const {
    std::string text = asString();
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // Unlike readWholeInt32, text after the digits is accepted: "42px" reads as 42, while "px" and
    // "" read as 0.
    if (end == text.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        return 0;
    }
    return static_cast<long>(value);
}

bool xmlAttribute::asBool() const {
    // The comparison is case-sensitive: "True" and "1" both read as false.
    return asString() == "true";
}

xmlAttribute& xmlAttribute::set(const std::string& value) {
    // An empty name converts to an empty wide name, which setAttributeValue ignores.
    setAttributeValue(element, toWide(name), toWide(value));
    return *this;
}

std::string xmlElement::name() const {
    return toNarrow(node->GetName());
}

xmlAttribute xmlElement::attribute(const char* attributeName) const {
    return xmlAttribute(node, attributeName);
}

void setAttributeValue(wxXmlNode* element, const wxString& name, const wxString& value) {
    // An attribute without a name would leave a document that no parser reads back.
    if (name.empty()) {
        return;
    }
    if (wxXmlAttribute* found = findAttribute(element, name)) {
        found->SetValue(value);
    } else {
        element->AddAttribute(name, value);
    }
}
