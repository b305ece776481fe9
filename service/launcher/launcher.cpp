// qv_service as it is started: blocks the control signals, then runs the service program that lies
// beside it. It is linked statically, so it runs without the loader step that maps and relocates
// the service's libraries; a stop or reload sent right after the start then waits, blocked across
// the exec, for the service's dispatcher instead of ending the process with the signal's default
// action. The process id stays the same, so the pid file, sc and a supervisor see one process.

#include "platform/controlSignals.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The service program's file name; it lies in the launcher's own folder.
const char serviceProgram[] = QV_SERVICE_PROGRAM;

} // namespace

int main(int, char** argv) {
    sigset_t controls = serviceControlSignalSet();
    sigprocmask(SIG_BLOCK, &controls, nullptr);

    // The folder of the launcher's own file, links resolved: the service program lies there also
    // when the launcher was started through a link or found through PATH.
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    char* slash = nullptr;
    if (length > 0) {
        path[length] = '\0';
        slash = std::strrchr(path, '/');
    }
    if (slash == nullptr || (slash - path) + 1 + sizeof serviceProgram > sizeof path) {
        std::fprintf(stderr, "qv_service: cannot find its own folder: %s\n",
                     std::strerror(length < 0 ? errno : ENAMETOOLONG));
        return 2;
    }
    std::memcpy(slash + 1, serviceProgram, sizeof serviceProgram);

    execv(path, argv);
    std::fprintf(stderr, "qv_service: cannot start %s: %s\n", path, std::strerror(errno));
    return 2;
}
