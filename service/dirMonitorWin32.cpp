#include "service/dirMonitorWin32.h"

#include "platform/debugOutput.h"
#include "service/monitoredFileName.h"
#include "xmlconfig/xmlElement.h"

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

namespace {

const std::size_t bufferLength = 1024;

// The low 32 bits of a file's size; -1 when it cannot be found.
int fileSize(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return -1;
    }
    return static_cast<int>(static_cast<std::uint32_t>(status.st_size));
}

} // namespace

dirMonitorWin32::dirMonitorWin32()
    : visitor(nullptr), directoryMode(1), lastSize(-1), requesting(false), quiet(false) {}

dirMonitorWin32::~dirMonitorWin32() {
    // Cancels the pending request before the buffer it writes into is released.
    closeDirectory();
}

bool dirMonitorWin32::watch(const std::string& path, dirUpdateVisitor* visitor, int* size) {
    lastSize = -1;
    this->visitor = visitor;
    this->path = path;
    closeDirectory();
    arrivals.restart();
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        directoryMode = S_ISDIR(status.st_mode) ? 1 : 0;
        if (!directoryMode) {
            fileName = monitoredFileName(path);
        }
        directory.open(watchedDirectoryPath());
        if (!directoryMode) {
            lastSize = fileSize(watchedFilePath());
        }
        issueRequest();
    }
    if (size != nullptr) {
        *size = lastSize;
    }
    return directory.isOpen();
}

void dirMonitorWin32::check(int timeout) {
    if (directory.mountsChanged() && followMounts()) {
        return;
    }
    if (!requesting && watchAgain()) {
        return;
    }
    std::size_t bytes = 0;
    // A wait right after a quiet one ends at this monitor's own phase of the second, apart from
    // the other idle monitors, so that they never all wake at once. One right after a change runs
    // its full time, so that a quiet wait still means no change for at least that long.
    const changeWait result = directory.wait(timeout, bytes, quiet);
    quiet = result != changeWait::completed;
    if (result == changeWait::completed) {
        reportRecords(bytes);
        issueRequest();
        return;
    }
    if (result == changeWait::failed) {
        requesting = false;
    }
    if (directoryMode) {
        visitor->idle();
        return;
    }
    if (reportSizeChange()) {
        return;
    }
    char trace[64];
    std::snprintf(trace, sizeof trace, "File size unchanged: %i.\n", lastSize);
    outputDebugString(trace);
    visitor->idle();
}

// The request stays pending: the system keeps what changes meanwhile for the next check, and
// reports a burst too large for the buffer as lost changes, which are then searched for.
void dirMonitorWin32::retarget(dirUpdateVisitor* v) {
    visitor = v;
}

void dirMonitorWin32::closeDirectory() {
    directory.cancel();
    directory.close();
}

void dirMonitorWin32::issueRequest() {
    arrivals.requestMade();
    requesting = directory.request(buffer, bufferLength);
}

// A file system mounted over a directory of the tree, or taken away, leaves the kernel's watch on
// a directory that the path no longer names.
bool dirMonitorWin32::followMounts() {
    const mountShift shift = directory.followMounts();
    if (shift.rootMoved) {
        // What the old root reported is handed on first; the new one is watched as a directory
        // made again, and counts what changed since the old one was last looked at.
        std::size_t bytes = 0;
        if (requesting && directory.wait(0, bytes) == changeWait::completed) {
            reportRecords(bytes);
        }
        closeDirectory();
        requesting = false;
        arrivals.replaced(shift.lastLook);
        return false;
    }
    bool reported = false;
    if (directoryMode) {
        for (const std::string& folder : shift.folders) {
            arrivals.scanFolder(path, folder, shift.lastLook, [&](const std::string& name) {
                visitor->added(name);
                reported = true;
            });
        }
    }
    return reported;
}

// A directory that is deleted, or renamed away, and made again, or one that could not be watched
// for a while, is watched again as soon as it is there; until then every check times out as
// before.
bool dirMonitorWin32::watchAgain() {
    struct stat status;
    const std::string watched = watchedDirectoryPath();
    if (stat(watched.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        !directory.open(watched)) {
        return false;
    }
    issueRequest();
    return requesting && directoryMode && reportMissed();
}

void dirMonitorWin32::reportRecords(std::size_t bytes) {
    if (bytes == 0) {
        // Changes were lost. In file mode the size tells whether the file was among them; a
        // directory is searched for what arrived meanwhile. Removals stay unreported.
        outputDebugString("Changes lost.\n");
        if (directoryMode) {
            reportMissed();
        } else {
            reportSizeChange();
        }
        return;
    }
    std::string watchedName = directoryMode ? std::string() : toNarrow(fileName.GetFullName());
    changeRecordReader records(buffer.data(), bytes);
    changeRecord record;
    while (records.next(record)) {
        if (directoryMode) {
            if (record.action == changeAction::added) {
                if (arrivals.addedByRecord(record.name)) {
                    visitor->added(record.name);
                }
            } else if (record.action == changeAction::removed) {
                arrivals.left(record.name);
                visitor->removed(record.name);
            } else if (record.action == changeAction::renamedOld) {
                arrivals.left(record.name);
            }
        } else if (record.action == changeAction::modified && record.name == watchedName) {
            reportSizeChange();
        }
    }
    arrivals.completed();
}

bool dirMonitorWin32::reportMissed() {
    bool reported = false;
    arrivals.scan(path, [&](const std::string& name) {
        visitor->added(name);
        reported = true;
    });
    return reported;
}

bool dirMonitorWin32::reportSizeChange() {
    int size = fileSize(watchedFilePath());
    if (size == lastSize) {
        return false;
    }
    lastSize = size;
    // The size travels as the 32-bit unsigned value it is, so a missing file's -1 reads as
    // 4294967295 on every platform.
    visitor->sizeChanged(static_cast<std::uint32_t>(size));
    visitor->changed();
    return true;
}

std::string dirMonitorWin32::watchedFilePath() const {
    return toNarrow(fileName.GetFullPath());
}

std::string dirMonitorWin32::watchedDirectoryPath() const {
    return directoryMode ? path : toNarrow(fileName.GetPath(wxPATH_GET_VOLUME));
}
