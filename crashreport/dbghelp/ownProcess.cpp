#include "crashreport/dbghelp/ownProcess.h"

#include <atomic>
#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<pid_t> known{0};

// Registered when the library is loaded, never while a crash is reported.
const int forgottenInChildren = pthread_atfork(nullptr, nullptr, [] { known.store(0); });

} // namespace

pid_t ownProcess() {
    pid_t process = known.load(std::memory_order_relaxed);
    if (process == 0) {
        process = getpid();
        known.store(process, std::memory_order_relaxed);
    }
    return process;
}
