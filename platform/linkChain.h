#pragma once

#include <string>

// The file a path stands for once its symbolic links are followed: a configuration that an
// administrator manages elsewhere is often linked into place, or lies in a linked folder, and a
// save must change that file, not replace the link.
struct linkChainEnd {
    // The file to write: the path itself when no link lies on it, else the path without links
    // (where a link stood at its end: the regular file at the end of the chain). A path that
    // names nothing yet keeps the names that do not exist, for the save to create.
    std::string path;
    // Why the path leads to no file that can be written, as a phrase that completes "could not
    // be saved: ..."; empty when `path` holds.
    std::string problem;
};

// Walks the path name by name from its start, following every link met, in a folder on the way
// or at the end (a relative link from its own folder). A link to a name that does not exist, a
// chain that runs in a loop, a link at the end that leads to something other than a regular
// file, a link on the way that leads to something other than a folder, and any link that
// belongs to a user other than root and this process's (who could make the save overwrite any
// file) are refused with the reason.
linkChainEnd followLinkChain(const std::string& path);
