#include "platform/fileCreation.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool createFolders(const std::string& path) {
    // Each parent first, from the top: mkdir makes one level at a time.
    for (std::string::size_type end = path.find('/', 1); end != std::string::npos;
         end = path.find('/', end + 1)) {
        std::string parent = path.substr(0, end);
        if (mkdir(parent.c_str(), createdFolderMode) != 0 && errno != EEXIST) {
            return false;
        }
    }
    if (mkdir(path.c_str(), createdFolderMode) != 0 && errno != EEXIST) {
        return false;
    }
    return isFolder(path);
}

bool replaceFile(const std::string& path, const std::string& content) {
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string temporary = folder + "/.new-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool written = fchmod(fd, createdFileMode) == 0 && write(fd, content.data(), content.size()) ==
                                                           static_cast<ssize_t>(content.size());
    written = close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
