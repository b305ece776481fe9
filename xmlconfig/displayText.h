#pragma once

#include "support/varSubst.h"

#include <string>
#include <wx/string.h>

class wxXmlNode;

// Schema texts as the editor shows them: "\n", "\t" and "\\" written in an attribute become a line
// break, a tab and a backslash, in that order.
wxString unescapeDisplayText(const wxString& text);

// The variables of one configuration element, as its definition's properties describe them:
// "${name}" shows the attribute name (formatted by the property, "${name%05d}" with at least five
// digits), "$@" the element's text. A name the definition does not declare is not answered.
class xmlPropertySubstitution : public varSubstitution {
public:
    xmlPropertySubstitution(wxXmlNode* element, wxXmlNode* definition)
        : element(element), definition(definition) {}

    std::string lookup(const std::string& name) override;
    std::string lookup(char name) override;

private:
    wxXmlNode* element;
    wxXmlNode* definition;
};

// Substitutes a display text in place: the element's properties (when there is an element), then
// the host's variables (when given), then the name in angle brackets. A text that ends inside a
// reference keeps that ending as written.
void substituteDisplayText(wxXmlNode* element, wxXmlNode* definition,
                           varSubstitution* hostVariables, std::string& text);
