/*
 * Joins a directory and a name with exactly one separator, and recognises the "." and ".." entries
 * of a listing.
 */
#include "platform/pathNames.h"

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
