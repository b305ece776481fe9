#pragma once

class wxXmlNode;

// The node that follows in document order, each node before its children: the first child, else
// the next sibling of the node or of its nearest ancestor that has one; null after the last node.
// A walk by this function needs no recursion, so an edited document may nest as deep as it likes.
const wxXmlNode* nextInDocument(const wxXmlNode* node);
