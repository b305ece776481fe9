// qv_service as it is started: blocks the control signals, then runs the service program that lies
// beside it. It is linked statically, so it runs without the loader step that maps and relocates
// the service's libraries; a stop or reload sent right after the start then waits, blocked across
// the exec, for the service's dispatcher instead of ending the process with the signal's default
// action. The process id stays the same, so the pid file, sc and a supervisor see one process.

#include "platform/controlSignals.h"
#include "platform/serviceDispatcher.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The service program's file name; it lies in the launcher's own folder.
const char serviceProgram[] = QV_SERVICE_PROGRAM;

// A reload ends every unit's thread and starts as many anew. The C library keeps the stacks of
// ended threads for reuse only up to 40 MiB, some forty units' worth; beyond that each stack is
// unmapped and a new one mapped and faulted in. A cache as large as the stacks of thousands of
// units lets a reload reuse them all: cached stacks are address space, their unused pages given
// back when their threads end.
const char stackCacheName[] = "glibc.pthread.stack_cache_size";
const char stackCacheTunable[] = "glibc.pthread.stack_cache_size=8589934592";

// Whether the tunables (name=value items separated by ":") set the one named, by its whole name.
bool setsTunable(const char* tunables, const char* name) {
    const std::size_t length = std::strlen(name);
    for (const char* item = tunables; *item != '\0';) {
        const char* end = std::strchr(item, ':');
        if (end == nullptr) {
            end = item + std::strlen(item);
        }
        if (static_cast<std::size_t>(end - item) > length &&
            std::strncmp(item, name, length) == 0 && item[length] == '=') {
            return true;
        }
        item = *end == ':' ? end + 1 : end;
    }
    return false;
}

// Adds the stack cache's size to the C library's tunables the service program starts with,
// keeping any the caller set, and a size of its own if the caller chose one.
void enlargeStackCache() {
    const char* tunables = getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || *tunables == '\0') {
        setenv("GLIBC_TUNABLES", stackCacheTunable, 1);
        return;
    }
    if (setsTunable(tunables, stackCacheName)) {
        return;
    }
    std::string joined = std::string(tunables) + ":" + stackCacheTunable;
    setenv("GLIBC_TUNABLES", joined.c_str(), 1);
}

} // namespace

#if defined(__x86_64__)
// The control signals as the kernel takes them. Only the entry point below refers to them, which
// link-time optimisation does not see: kept as used.
extern "C" __attribute__((used)) const unsigned long long launcherControlSignals =
    serviceControlSignalBits();
// The program's entry point: it blocks the control signals with the first instructions the process
// runs, before the C library's start-up (which takes long on a busy machine), then goes on to that
// start-up, _start, with the registers as the kernel left them.
asm(R"(
    .text
    .globl launcherEntry
    .type launcherEntry, @function
launcherEntry:
    mov $14, %eax                          # rt_sigprocmask(SIG_BLOCK, &signals, NULL, 8)
    xor %edi, %edi
    lea launcherControlSignals(%rip), %rsi
    xor %edx, %edx
    mov $8, %r10d
    syscall
    xor %edx, %edx                         # as the kernel left it: no exit function to register
    jmp _start
)");
#endif

int main(int, char** argv) {
    // Where the entry point above is not used, this is the first block.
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
        return serviceExit::failed;
    }
    std::memcpy(slash + 1, serviceProgram, sizeof serviceProgram);

    enlargeStackCache();
    execv(path, argv);
    std::fprintf(stderr, "qv_service: cannot start %s: %s\n", path, std::strerror(errno));
    return serviceExit::failed;
}
