#include "platform/pidFileLock.h"

#include "platform/fileCreation.h"
#include "platform/knownFolders.h"
#include "platform/serviceFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An instance that stops removes its file right after another has opened it, each time the other
// tries: far more tries than instances that stop one after the other at one moment.
const int lockTries = 16;

// Says why the service cannot use its pid file: the file and what is wrong with it.
pidFileLock::outcome refuse(const std::string& name, const std::string& path,
                            const std::string& problem) {
    std::fprintf(stderr, "%s does not start: its pid file %s %s.\n", name.c_str(), path.c_str(),
                 problem.c_str());
    return pidFileLock::unusable;
}

std::string because(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Why the pid file could not be opened. The file is opened without following a link, so a link
// under its name shows as a loop, which would only puzzle an admin.
std::string openProblem(const std::string& path, int error) {
    struct stat named;
    const bool present = lstat(path.c_str(), &named) == 0;
    if (present && S_ISLNK(named.st_mode)) {
        return "is a symbolic link, which the service never follows";
    }
    return because(present ? "cannot be opened" : "cannot be created", error);
}

} // namespace

pidFileLock::~pidFileLock() {
    if (fd < 0) {
        return;
    }
    // Removed while still locked: no other instance holds a lock on it at this moment, and one
    // that opened it meanwhile finds it gone once it has the lock, and starts over.
    // Where its folder may not be written, the file is emptied instead: a script finds no
    // process to signal, and sc can tell this end from a crash, which leaves the number.
    if (pathNamesLockedFile() && unlink(path.c_str()) != 0) {
        (void)ftruncate(fd, 0);
    }
    close(fd);
}

bool pidFileLock::pathNamesLockedFile() const {
    struct stat open;
    struct stat named;
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

pidFileLock::outcome pidFileLock::acquire(const std::string& name) {
    path = servicePidFile(name);
    const std::string folder = runStateFolder();
    if (!createFolders(folder)) {
        const int error = errno;
        return refuse(name, path,
                      "cannot be created, since its folder " + folder +
                          " cannot be made: " + std::strerror(error));
    }
    for (int attempt = 0; attempt < lockTries; ++attempt) {
        // A link planted under the pid file's name is refused, never followed and truncated.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, createdFileMode);
        if (fd < 0) {
            return refuse(name, path, openProblem(path, errno));
        }
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &whole) != 0) {
            const int error = errno;
            struct flock probe = {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            const bool held = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
            close(fd);
            fd = -1;
            if (!held) {
                return refuse(name, path, because("cannot be locked", error));
            }
            std::fprintf(stderr,
                         "%s is already running (process %ld); this instance does not start.\n",
                         name.c_str(), static_cast<long>(probe.l_pid));
            return heldByAnother;
        }
        if (pathNamesLockedFile()) {
            std::string pid = std::to_string(getpid()) + "\n";
            if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
                return refuse(name, path, because("cannot be written", errno));
            }
            return locked;
        }
        // The stopping instance removed the file between its opening here and the lock.
        close(fd);
        fd = -1;
    }
    return refuse(name, path, "cannot be locked: it is removed each time it is locked");
}
