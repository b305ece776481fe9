#include "platform/linkChain.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel follows on one path before it reports a loop.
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
        errno = length < 0 ? errno : ENAMETOOLONG;
        return false;
    }
    buffer.resize(static_cast<std::size_t>(length));
    target = buffer;
    return true;
}

// One name still to walk, and the link whose target it belongs to (-1: the path given).
struct pendingName {
    std::string name;
    int link;
};

void pushNames(std::deque<pendingName>& pending, const std::string& path, int link) {
    std::vector<pendingName> names;
    for (std::string::size_type start = 0; start <= path.size();) {
        std::string::size_type end = path.find('/', start);
        end = end == std::string::npos ? path.size() : end;
        std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".") {
            names.push_back({name, link});
        }
        start = end + 1;
    }
    pending.insert(pending.begin(), names.begin(), names.end());
}

// A link met on the way, as the reasons name it.
struct metLink {
    // Where the link is, without links.
    std::string path;
    // What it points to, as the user can find it.
    std::string target;
    // Whether it stands for the file itself rather than for a folder on its path.
    bool atEnd;

    std::string is() const {
        return atEnd ? "it is a link" : "the folder " + path + " on its path is a link";
    }
};

std::string parentOf(const std::string& resolved) {
    std::string::size_type slash = resolved.rfind('/');
    return slash == std::string::npos ? resolved : resolved.substr(0, slash);
}

} // namespace

linkChainEnd followLinkChain(const std::string& path) {
    std::deque<pendingName> pending;
    pushNames(pending, path, -1);
    // What has been walked so far, without links: "" is the root folder.
    std::string resolved;
    if (path.empty() || path[0] != '/') {
        std::error_code failed;
        resolved = std::filesystem::current_path(failed).string();
        resolved = resolved == "/" ? std::string() : resolved;
    }
    std::vector<metLink> links;
    struct stat info = {};
    int lastLink = -1;
    while (!pending.empty()) {
        const pendingName next = pending.front();
        pending.pop_front();
        if (next.name == "..") {
            // What was walked has no links: its parent is the folder above it on the disk.
            resolved = parentOf(resolved);
            continue;
        }
        const std::string here = resolved + "/" + next.name;
        if (::lstat(here.c_str(), &info) != 0) {
            if (next.link < 0) {
                // The path given names nothing from here on: the save creates what is missing
                // or says what is wrong.
                if (links.empty()) {
                    return {path, std::string()};
                }
                std::string rest = here;
                for (const pendingName& name : pending) {
                    rest += "/" + name.name;
                }
                return {rest, std::string()};
            }
            const metLink& link = links[static_cast<std::size_t>(next.link)];
            if (errno == ENOENT || errno == ENOTDIR) {
                return {std::string(), link.is() + " to " + link.target + ", which does not exist"};
            }
            return {std::string(), link.is() + " to " + link.target +
                                       ", which cannot be reached (" + std::strerror(errno) + ")"};
        }
        if (S_ISLNK(info.st_mode)) {
            metLink link = {here, std::string(), pending.empty()};
            if (links.size() == longestChain) {
                return {std::string(), link.is() +
                                           ", and its chain of links runs in a loop "
                                           "without reaching a " +
                                           (link.atEnd ? "file" : "folder")};
            }
            // The editor runs with the rights of an administrator: a link that another user
            // could plant, in a folder on the way too, would let that user choose which file the
            // save overwrites.
            if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
                return {std::string(), link.is() + " that belongs to another user (user id " +
                                           std::to_string(info.st_uid) +
                                           "), and a save follows only the links of root or of "
                                           "the user who saves"};
            }
            std::string target;
            if (!readLink(here, target)) {
                return {std::string(),
                        link.is() + " that cannot be read (" + std::strerror(errno) + ")"};
            }
            link.target = shown(target[0] == '/' ? target : resolved + "/" + target);
            links.push_back(link);
            resolved = target[0] == '/' ? std::string() : resolved;
            pushNames(pending, target, static_cast<int>(links.size() - 1));
            continue;
        }
        // The end of a link's target, with more to walk below it: the link stands for a folder.
        if (next.link >= 0 && !pending.empty() && pending.front().link != next.link &&
            !S_ISDIR(info.st_mode)) {
            const metLink& link = links[static_cast<std::size_t>(next.link)];
            return {std::string(), link.is() + " to " + link.target + ", which is not a folder"};
        }
        resolved = here;
        lastLink = next.link;
    }
    if (links.empty()) {
        return {path, std::string()};
    }
    if (lastLink >= 0 && !S_ISREG(info.st_mode)) {
        const metLink& link = links[static_cast<std::size_t>(lastLink)];
        return {std::string(), link.is() + " to " + link.target + ", which is not a file"};
    }
    return {resolved.empty() ? "/" : resolved, std::string()};
}
