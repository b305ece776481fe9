#pragma once

class wxXmlNode;

// Completes a new element without attributes from its definition: every declared property becomes
// an attribute holding its creation value (empty where none is given), in the order of the
// properties, and the element's text takes the creation value of the definition's content. A
// property without a name is passed over: an attribute needs one.
void fillCreationValues(wxXmlNode* element, wxXmlNode* definition);

// What a template inserts: its first child node when that is an element; null for a template
// that holds nothing to copy (empty, or beginning with a comment or text).
wxXmlNode* templateContent(wxXmlNode* templateNode);
