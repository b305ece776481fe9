#pragma once

#include <cstddef>

class wxXmlNode;

// The level the element stands at in its document: 1 for the root element, 2 for its children.
std::size_t elementLevel(const wxXmlNode* element);

// How many levels of elements the element spans with its descendants: 1 for an element without
// child elements. Counted without recursion, so any depth is safe.
std::size_t elementHeight(const wxXmlNode* element);

// Whether the element, with its descendants, put at the level (1 for the root element) keeps the
// document within the depth the loader accepts.
bool fitsLoadableDepth(std::size_t level, const wxXmlNode* element);
