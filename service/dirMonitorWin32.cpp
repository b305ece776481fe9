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
    : visitor(nullptr), directoryMode(1), buffer(bufferLength), lastSize(-1) {}

dirMonitorWin32::~dirMonitorWin32() {
    // Cancels the pending request before the buffer it writes into is released.
    closeDirectory();
}

bool dirMonitorWin32::watch(const std::string& path, dirUpdateVisitor* visitor, int* size) {
    lastSize = -1;
    this->visitor = visitor;
    closeDirectory();
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            directory.open(path);
            directoryMode = 1;
        } else {
            fileName = monitoredFileName(path);
            directory.open(toNarrow(fileName.GetPath(wxPATH_GET_VOLUME)));
            lastSize = fileSize(watchedFilePath());
            directoryMode = 0;
        }
        issueRequest();
    }
    if (size != nullptr) {
        *size = lastSize;
    }
    return directory.isOpen();
}

void dirMonitorWin32::check(int timeout) {
    std::size_t bytes = 0;
    if (directory.wait(timeout, bytes) == changeWait::completed) {
        reportRecords(bytes);
        issueRequest();
        return;
    }
    // A request that failed is not renewed: the monitor stays deaf and only times out.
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

void dirMonitorWin32::closeDirectory() {
    directory.cancel();
    directory.close();
}

void dirMonitorWin32::issueRequest() {
    directory.request(buffer.data(), buffer.size());
}

void dirMonitorWin32::reportRecords(std::size_t bytes) {
    if (bytes == 0) {
        // Changes were lost. In file mode the size tells whether the file was among them;
        // nothing tells which entries of a directory came or went.
        outputDebugString("Changes lost.\n");
        if (!directoryMode) {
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
                visitor->added(record.name);
            } else if (record.action == changeAction::removed) {
                visitor->removed(record.name);
            }
        } else if (record.action == changeAction::modified && record.name == watchedName) {
            reportSizeChange();
        }
    }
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
