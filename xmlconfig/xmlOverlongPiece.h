#pragma once

#include <string>

class wxXmlDocument;

// What makes the written document hold a piece longer than the loader reads (longestXmlPiece), as
// a phrase that completes "could not be saved: ...": the attribute that makes an element's tag
// too long (the longest of its attributes), or the element whose text, or the comment, that is
// too long. Empty when no piece is too long. Each piece is measured as the writer writes it, with
// its escapes.
std::string overlongPiece(const wxXmlDocument& document);
