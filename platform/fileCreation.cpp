#include "platform/fileCreation.h"

#include "platform/extendedAttributes.h"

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
    const fileReplacement replaced = replaceFileWith(path, content, createdFileMode, false, false);
    if (replaced.failed != fileReplacement::done) {
        errno = replaced.error;
        return false;
    }
    return true;
}

namespace {

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            errno = written == 0 ? EIO : errno;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Only a privileged process may give a file away: the owner stays ours when that is refused,
// and the group is kept where we may. The extended attributes come while the new file is still
// writable to its owner; the access list after the mode, whose group bits are its mask.
attributeCopy takeOverAttributes(int fd, const std::string& path, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    attributeCopy copied = copyExtendedAttributes(path, fd);
    (void)fchmod(fd, old.st_mode & 07777);
    return copied.copied ? copyAccessList(path, fd) : copied;
}

// After a rename the folder's entry must reach the disk too, or a crash could bring back the
// old file.
void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
}

} // namespace

std::string folderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

fileReplacement replaceFileWith(const std::string& path, const std::string& content, unsigned mode,
                                bool keepAttributes, bool durable) {
    std::string folder = folderOf(path);
    std::string temporary = folder + (folder == "/" ? "" : "/") + ".new-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return {fileReplacement::creating, errno, std::string()};
    }
    struct stat old;
    if (keepAttributes && lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        attributeCopy kept = takeOverAttributes(fd, path, old);
        if (!kept.copied) {
            close(fd);
            unlink(temporary.c_str());
            return {fileReplacement::keepingAttributes, kept.error, kept.name};
        }
    } else {
        (void)fchmod(fd, mode);
    }
    int error = 0;
    bool written = writeAll(fd, content) && (!durable || fsync(fd) == 0);
    if (!written) {
        error = errno;
    }
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return {fileReplacement::writing, error, std::string()};
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
        return {fileReplacement::renaming, error, std::string()};
    }
    if (durable) {
        syncFolder(folder);
    }
    return {fileReplacement::done, 0, std::string()};
}
