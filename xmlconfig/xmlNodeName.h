#pragma once

class wxXmlNode;

// True when the node is an element of exactly that name. Text, comment and other nodes never
// count, whatever name the toolkit gives them ("text", "comment", ...).
bool isElementNamed(const wxXmlNode* node, const char* name);
