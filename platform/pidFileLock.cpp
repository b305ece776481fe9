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

} // namespace

pidFileLock::~pidFileLock() {
    if (fd < 0) {
        return;
    }
    // Removed while still locked: no other instance holds a lock on it at this moment, and one
    // that opened it meanwhile finds it gone once it has the lock, and starts over.
    if (pathNamesLockedFile()) {
        unlink(path.c_str());
    }
    close(fd);
}

bool pidFileLock::pathNamesLockedFile() const {
    struct stat open;
    struct stat named;
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool pidFileLock::acquire(const std::string& name) {
    createFolders(runStateFolder());
    path = servicePidFile(name);
    for (int attempt = 0; attempt < lockTries; ++attempt) {
        // A link planted under the pid file's name is refused, never followed and truncated.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, createdFileMode);
        if (fd < 0) {
            std::fprintf(stderr, "%s: cannot open %s: %s\n", name.c_str(), path.c_str(),
                         std::strerror(errno));
            return false;
        }
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &whole) != 0) {
            struct flock probe = {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
                std::fprintf(stderr,
                             "%s is already running (process %ld); this instance does not "
                             "start.\n",
                             name.c_str(), static_cast<long>(probe.l_pid));
            } else {
                std::fprintf(stderr, "%s: cannot lock %s: %s\n", name.c_str(), path.c_str(),
                             std::strerror(errno));
            }
            close(fd);
            fd = -1;
            return false;
        }
        if (pathNamesLockedFile()) {
            std::string pid = std::to_string(getpid()) + "\n";
            if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
                std::fprintf(stderr, "%s: cannot write %s: %s\n", name.c_str(), path.c_str(),
                             std::strerror(errno));
                return false;
            }
            return true;
        }
        // The stopping instance removed the file between its opening here and the lock.
        close(fd);
        fd = -1;
    }
    std::fprintf(stderr, "%s: cannot lock %s: it is removed each time it is locked\n", name.c_str(),
                 path.c_str());
    return false;
}
