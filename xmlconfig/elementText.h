#pragma once

#include <wx/string.h>

class wxXmlNode;

// The text of an element: the content of its first text or CDATA child, wherever that child
// stands among the element's children; the empty text when it has none.
wxString elementText(const wxXmlNode* element);

// Replaces the content of that child, or appends a new text child when the element has none.
void setElementText(wxXmlNode* element, const wxString& text);
