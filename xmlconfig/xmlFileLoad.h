#pragma once

#include <string>
#include <wx/string.h>

class wxXmlDocument;

// What became of a load: done, or why not.
struct fileLoadResult {
    bool loaded;
    // errno of the step that failed to open or read the file; 0 when the file was read.
    int error;
    // A phrase that completes "... cannot be loaded: ...", e.g. "the file does not exist".
    std::string reason;
};

// Loads the file into the document. On failure (the file cannot be read, is not well-formed XML,
// nests its elements deeper than deepestXmlNesting or holds a piece longer than longestXmlPiece)
// the document is left without a root, so that nothing of an earlier file survives. A file nested
// too deep or with too long a piece is refused before any of it is built, and the file is read
// once, so what was measured is what is parsed. What the toolkit's parser says about a broken text
// becomes part of the reason and is not logged.
fileLoadResult loadXmlFile(wxXmlDocument& document, const wxString& path);

// The same for a file's text once read: what a save checks before the text replaces a file.
fileLoadResult loadXmlFileText(wxXmlDocument& document, const std::string& text);
