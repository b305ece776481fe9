/*
 * Turns schema display texts into what the editor shows. Escapes are undone first; then a chain of
 * substitutions answers each reference, with the element's declared properties before the host's
 * variables and a last member that answers every name left.
 */
#include "xmlconfig/displayText.h"

#include "xmlconfig/elementText.h"
#include "xmlconfig/wholeNumber.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <wx/xml/xml.h>

wxString unescapeDisplayText(const wxString& text) {
    wxString result = text;
    result.Replace("\\n", "\n");
    result.Replace("\\t", "\t");
    result.Replace("\\\\", "\\");
    return result;
}

namespace {

// The width of a format part "0<digits>d"; -1 when the part is no such format.
int widthOf(const std::string& format) {
    if (format.size() < 3 || format.front() != '0' || format.back() != 'd' ||
        !std::isdigit(static_cast<unsigned char>(format[1]))) {
        return -1;
    }
    // atoi stops at the closing d, so "012d" gives a width of 12.
    return std::atoi(format.c_str() + 1);
}

std::string shownValue(wxXmlNode* property, const std::string& value) {
    if (value.empty()) {
        return xmlAttribute(property, "empty-property-substitution").asString();
    }
    wxString pattern;
    if (property->GetAttribute("substitution-pattern", &pattern)) {
        std::string result = toNarrow(pattern);
        for (std::string::size_type at = result.find("$@"); at != std::string::npos;
             at = result.find("$@", at + value.size())) {
            result.replace(at, 2, value);
        }
        return result;
    }
    if (xmlAttribute(property, "type").asString() == "option") {
        for (wxXmlNode* o = property->GetChildren(); o != nullptr; o = o->GetNext()) {
            wxString shown;
            if (isElementNamed(o, "option") && xmlAttribute(o, "value").asString() == value) {
                // An option without a substitution value shows its raw value.
                return o->GetAttribute("substitution-value", &shown) ? toNarrow(shown) : value;
            }
        }
    }
    return value;
}

} // namespace

std::string xmlPropertySubstitution::lookup(const std::string& name) {
    std::string::size_type percent = name.find('%');
    std::string propertyName = name.substr(0, percent);
    // "count%03d" splits into the property "count" and width 3; a name without '%' keeps all of it
    // as the property name, with width -1.
    int width = percent == std::string::npos ? -1 : widthOf(name.substr(percent + 1));
    wxXmlNode* property = nullptr;
    for (wxXmlNode* p = definition ? definition->GetChildren() : nullptr; p != nullptr;
         p = p->GetNext()) {
        if (isElementNamed(p, "property") && xmlAttribute(p, "name").asString() == propertyName) {
            property = p;
            break;
        }
    }
    if (property == nullptr) {
        // An undeclared name throws, so this substitution leaves it to the next one.
        throw varSubstException();
    }
    std::string result =
        shownValue(property, xmlAttribute(element, propertyName.c_str()).asString());
    long number = 0;
    // Only a result that reads as a whole number is padded: "7" with width 3 becomes "007", while
    // text stays unchanged. Capping the width at 60 keeps the sign, the digits and the terminator
    // inside the 64-byte buffer.
    if (width >= 0 && readWholeInt32(toWide(result), number)) {
        char formatted[64];
        std::snprintf(formatted, sizeof formatted, "%0*ld", width > 60 ? 60 : width, number);
        result = formatted;
    }
    return result;
}

std::string xmlPropertySubstitution::lookup(char name) {
    if (name != '@') {
        throw varSubstException();
    }
    return toNarrow(elementText(element));
}

void substituteDisplayText(wxXmlNode* element, wxXmlNode* definition,
                           varSubstitution* hostVariables, std::string& text) {
    auto* chain = new varSubstitutionChain;
    // Without an element, property references fall through to the host's variables.
    if (element != nullptr) {
        chain->addOwned(new xmlPropertySubstitution(element, definition));
    }
    if (hostVariables != nullptr) {
        chain->add(hostVariables);
    }
    chain->addOwned(new varSubstitutionUnknown);
    varSubstFn substitution(chain);
    try {
        substitution.apply(text);
    } catch (varSubstException&) {
        // Only an unterminated reference gets here: the rest stays as written.
    }
}
