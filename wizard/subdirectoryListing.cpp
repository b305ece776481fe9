#include "wizard/subdirectoryListing.h"

#include "xmlconfig/xmlElement.h"

#include <cwchar>
#include <dirent.h>
#include <sys/stat.h>

std::list<std::string> listSubdirectories(const std::string& root) {
    std::list<std::string> found;
    DIR* directory = opendir(root.c_str());
    if (directory == nullptr) {
        return found;
    }
    const std::string prefix = root.empty() || root.back() == '/' ? root : root + "/";
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string path = prefix + entry->d_name;
        // As the toolkit's listing does, a link to a directory counts as one.
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            found.push_back(path);
        }
    }
    closedir(directory);
    return found;
}

bool nameablePath(const std::string& path) {
    return toNarrow(toWide(path)) == path;
}

wxString readablePath(const std::string& path) {
    wxString text;
    std::mbstate_t state{};
    const char* next = path.data();
    const char* const end = next + path.size();
    while (next < end) {
        wchar_t character;
        std::size_t used =
            std::mbrtowc(&character, next, static_cast<std::size_t>(end - next), &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            text += wxUniChar(0xFFFD);
            state = std::mbstate_t{};
            used = 1;
        } else if (used == 0) {
            used = 1; // an embedded NUL, which a path cannot hold
        } else {
            text += wxUniChar(static_cast<wxUint32>(character));
        }
        next += used;
    }
    return text;
}
