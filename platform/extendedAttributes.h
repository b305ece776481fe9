#pragma once

#include <string>

// A file that replaces another keeps what an administrator gave the old one beyond its mode and
// owner: its extended attributes, and among them its access list, which grants users and groups
// that the mode does not name (system.posix_acl_access).

// What became of a copy.
struct attributeCopy {
    bool copied;
    // When not: the attribute that could not be read from the old file or given to the new one,
    // empty when the old file's attributes could not be listed.
    std::string name;
    // errno of the step that failed.
    int error;
};

// The name of the access list among the extended attributes.
extern const char* const accessListAttribute;

// Gives the open file every extended attribute of the file at `from` (a link there is not
// followed) that this process can list, except the access list. A value the file holds already
// is left as it is.
attributeCopy copyExtendedAttributes(const std::string& from, int to);

// Gives the open file the access list of the file at `from`, or takes away the one it has (from
// its folder's default list) when the old file has none, so that it grants what the old file
// granted, no more and no less. Called after the mode is set: the list's mask is the mode's
// group bits, which setting the mode afterwards would change.
attributeCopy copyAccessList(const std::string& from, int to);
