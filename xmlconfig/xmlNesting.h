#pragma once

#include <cstddef>
#include <string>
#include <wx/xml/xml.h>

// Deeper than any configuration or schema file of the programs nests its elements, and shallow
// enough that a document's tree, which the toolkit frees one call per level, is always safe to
// free.
constexpr std::size_t deepestXmlNesting = 100;

// Longer, in bytes of the file, than any piece of a configuration or schema file of the programs:
// a text between tags, or one piece of markup (a tag with its attributes, a comment, ...). And
// short enough that the toolkit's parser, whose time grows with the square of a piece's length,
// takes milliseconds over it: megabytes in one piece would hold it for minutes.
constexpr std::size_t longestXmlPiece = 16384;

// The deepest nesting of elements in an XML text (UTF-8, another 8-bit encoding, or UTF-16 with
// or without a byte-order mark), counted without building anything. Never less than the depth of
// what a parser builds, also from a text that is not well-formed: comments, CDATA sections,
// processing instructions, declarations and quoted attribute values are skipped as a parser skips
// them, and everything else that looks like a tag is counted.
std::size_t xmlNestingDepth(const std::string& text);

// The longest piece of an XML text in bytes, measured in the same pass: a run of characters between
// two pieces of markup, references included, or one piece of markup: a tag with its attributes, a
// comment, a CDATA section, a processing instruction or a declaration.
std::size_t xmlLongestPiece(const std::string& text);

// Why loadXmlText refused a text before building any of it.
enum class xmlTextRefusal { none, nestsTooDeep, pieceTooLong };

// Loads the text into the document; false, and the document without a root, when the text is not
// well-formed XML, nests its elements deeper than deepestXmlNesting or holds a piece longer than
// longestXmlPiece. The last two are refused before any of it is built (and then refusal, when
// given, says which).
bool loadXmlText(wxXmlDocument& document, const std::string& text,
                 xmlTextRefusal* refusal = nullptr);
