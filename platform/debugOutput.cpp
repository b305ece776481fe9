/*
 * Appends one line per call, ended by a newline, to the debugger output target. The named file is
 * reopened for every line, so a file removed meanwhile is created again.
 */
#include "platform/debugOutput.h"

#include "platform/fileCreation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

void outputDebugString(const std::string& text) {
    const char* target = std::getenv("QV_DEBUG_OUTPUT");
    if (target == nullptr || *target == '\0') {
        return;
    }
    // Serializes callers so that lines from concurrent threads stay whole, on standard error and
    // in the file alike.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::string line = text;
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }
    if (std::strcmp(target, "-") == 0) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        return;
    }
    int fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, createdFileMode);
    if (fd >= 0) {
        ssize_t written = write(fd, line.data(), line.size());
        (void)written; // nobody to tell when the debugger output itself fails
        close(fd);
    }
}
