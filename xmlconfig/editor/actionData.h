#pragma once

#include "support/closure.h"

#include <string>

class wxXmlNode;

// What an action button hands to the host: the action's name, the element whose panel holds the
// button (already holding the panel's values) and that element's definition.
struct actionData {
    std::string name;
    wxXmlNode* element;
    wxXmlNode* definition;
};

typedef closure<null, actionData> actionHandlerClosure;
