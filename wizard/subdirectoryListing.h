#pragma once

#include <list>
#include <string>

// The immediate sub-directories of a root, as full paths of the bytes the file system holds (not
// as the toolkit decodes them: it reads a name that is not valid text as another name, which may
// even be that of another folder). Hidden ones (a name beginning with ".") are left out; a root
// that is missing or cannot be read has none. In the order of the directory listing.
std::list<std::string> listSubdirectories(const std::string& root);
