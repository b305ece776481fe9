#pragma once

#include <list>
#include <string>
#include <wx/string.h>

// The immediate sub-directories of a root, as full paths of the bytes the file system holds (not
// as the toolkit decodes them: it reads a name that is not valid text as another name, which may
// even be that of another folder). Hidden ones (a name beginning with ".") are left out; a root
// that is missing or cannot be read has none. In the order of the directory listing.
std::list<std::string> listSubdirectories(const std::string& root);

// Whether the program's narrow text carries the path unchanged (it is valid text in the locale's
// encoding), so that a configuration can name it.
bool nameablePath(const std::string& path);

// The path for the eye: every byte that is not valid text is shown as U+FFFD.
wxString readablePath(const std::string& path);
