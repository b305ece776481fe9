#include "platform/linkChain.h"

#include "platform/fileCreation.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links in a row as the kernel follows before it reports a loop.
const int longestChain = 40;

// A name as the user can find it: without links or ".." in the part of it that exists.
std::string shown(const std::string& path) {
    std::error_code failed;
    std::filesystem::path clean = std::filesystem::weakly_canonical(path, failed);
    return failed ? path : clean.string();
}

bool readLink(const std::string& link, std::string& target) {
    std::string buffer(PATH_MAX, '\0');
    ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return false;
    }
    buffer.resize(static_cast<std::size_t>(length));
    target = buffer[0] == '/' ? buffer : folderOf(link) + "/" + buffer;
    return true;
}

} // namespace

linkChainEnd followLinkChain(const std::string& path) {
    struct stat info;
    // A path that names nothing yet, or that cannot be looked at, is written as it is: the save
    // itself then creates the file or says what is wrong.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return {path, std::string()};
    }
    std::string current = path;
    for (int links = 0; S_ISLNK(info.st_mode); ++links) {
        if (links == longestChain) {
            return {std::string(), "it is a link, and its chain of links runs in a loop without "
                                   "reaching a file"};
        }
        // The editor runs with the rights of an administrator: a link that another user could
        // plant would let that user choose which file the save overwrites.
        if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
            return {std::string(), "it is a link that belongs to another user (user id " +
                                       std::to_string(info.st_uid) +
                                       "), and a save follows only the links of root or of the "
                                       "user who saves"};
        }
        std::string target;
        if (!readLink(current, target)) {
            return {std::string(),
                    "it is a link that cannot be read (" + std::string(std::strerror(errno)) + ")"};
        }
        current = target;
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                return {std::string(),
                        "it is a link to " + shown(current) + ", which does not exist"};
            }
            return {std::string(), "it is a link to " + shown(current) +
                                       ", which cannot be reached (" + std::strerror(errno) + ")"};
        }
    }
    if (!S_ISREG(info.st_mode)) {
        return {std::string(), "it is a link to " + shown(current) + ", which is not a file"};
    }
    return {shown(current), std::string()};
}
