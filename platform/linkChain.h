#pragma once

#include <string>

// The file a path stands for once the symbolic links at its end are followed: a configuration
// that an administrator manages elsewhere is often linked into place, and a save must change that
// file, not replace the link.
struct linkChainEnd {
    // The file to write: the path itself when it is no link (or names nothing yet), else the
    // regular file at the end of its chain of links, as a path without links.
    std::string path;
    // Why the chain leads to no file that can be written, as a phrase that completes "could not
    // be saved: ..."; empty when `path` holds.
    std::string problem;
};

// Follows the chain of links that starts at the path (each relative link from its own folder).
// A link to a name that does not exist, a chain that runs in a loop, one that ends at something
// other than a regular file, and a link that belongs to a user other than root and this process's
// (who could make the save overwrite any file) are refused with the reason.
linkChainEnd followLinkChain(const std::string& path);
