#pragma once

#include <string>

class wxXmlDocument;

// What became of a save: done, or the reason why not, as a phrase that completes "could not be
// saved: ...". When it failed, the file at the path is exactly what it was before.
struct fileSaveResult {
    bool saved;
    std::string reason;
};

// Writes the document with an indent of 2 so that a reader of the path never sees half a file:
// the text goes into a temporary file in the same folder, reaches the disk, and then replaces the
// file in one rename. A missing folder is created first (with its parents). A new file is
// readable by its owner only, since configurations hold secrets; a replaced regular file keeps
// its mode, its owner and group where this process may set them, its access list and extended
// attributes (one that cannot be kept refuses the save). A file with other hard links is refused:
// they would keep the old text. Symbolic links on the path (a configuration managed elsewhere, or
// its folder) are followed, through a chain of links too, and only those of root or of the user
// who saves: the file at the end is replaced in its own folder, and the links stay; a link that
// leads to no file is refused.
// A document that would not load again (nested deeper than the loader accepts, an element with
// two attributes of one name, a text that XML cannot carry or that is longer than the loader
// reads) is not written, and the reason names what is wrong; and every text is loaded as the
// service loads its file before it replaces the file, so that whatever else the writer makes of
// a document that does not load (a name that is no XML name, a comment with "--") is refused with
// what the loader says.
fileSaveResult saveXmlFile(const wxXmlDocument& document, const std::string& path);
