#pragma once

#include <cstddef>
#include <string>
#include <wx/xml/xml.h>

// Deeper than any configuration or schema file of the programs nests its elements, and shallow
// enough that a document's tree, which the toolkit frees one call per level, is always safe to
// free.
constexpr std::size_t deepestXmlNesting = 100;

// The deepest nesting of elements in an XML text (UTF-8, another 8-bit encoding, or UTF-16 with
// or without a byte-order mark), counted without building anything. Never less than the depth of
// what a parser builds, also from a text that is not well-formed: comments, CDATA sections,
// processing instructions, declarations and quoted attribute values are skipped as a parser skips
// them, and everything else that looks like a tag is counted.
std::size_t xmlNestingDepth(const std::string& text);

// Loads the text into the document; false, and the document without a root, when the text is not
// well-formed XML or nests its elements deeper than deepestXmlNesting, which is refused before any
// of it is built (and then tooDeep, when given, is set).
bool loadXmlText(wxXmlDocument& document, const std::string& text, bool* tooDeep = nullptr);
