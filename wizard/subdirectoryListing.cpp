/*
 * Lists a folder's visible sub-directories with opendir and readdir, checking each entry with
 * stat.
 */
#include "wizard/subdirectoryListing.h"

#include <dirent.h>
#include <sys/stat.h>

std::list<std::string> listSubdirectories(const std::string& root) {
    std::list<std::string> found;
    DIR* directory = opendir(root.c_str());
    if (directory == nullptr) {
        return found;
    }
    // A separator is added only when missing, so "/data" and "/data/" both give "/data/x".
    const std::string prefix = root.empty() || root.back() == '/' ? root : root + "/";
    while (const dirent* entry = readdir(directory)) {
        // Skips ".", ".." and every hidden name alike.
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
