#include "crashreport/threadContexts.h"

#include "crashreport/futexWord.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A real-time signal that nothing else in the programs uses.
int captureSignal() {
    return SIGRTMAX - 3;
}

// How long a thread may take to answer; one that does not gets no line in the report.
constexpr long answerBoundMilliseconds = 250;

enum : int { idle, requested, capturing, captured };

struct captureSlot {
    std::atomic<int> state;
    std::atomic<pid_t> thread;
    ucontext_t context;
};

captureSlot slot;

long elapsedMilliseconds(const timespec& since) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

void answer(int, siginfo_t*, void* context) {
    int savedErrno = errno;
    int expected = requested;
    if (slot.thread.load() == gettid() && slot.state.compare_exchange_strong(expected, capturing)) {
        std::memcpy(&slot.context, context, sizeof slot.context);
        slot.state.store(captured);
        futexWord::wakeAll(slot.state);
        // Wait until released; the process ends meanwhile if the report never finishes.
        while (slot.state.load() == captured) {
            futexWord::wait(slot.state, captured, 1000);
        }
    }
    errno = savedErrno;
}

} // namespace

void threadContexts::forEachThread(threadVisitor visit, void* context) {
    int folder = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    alignas(8) char buffer[4096];
    for (;;) {
        long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        for (long at = 0; at < got;) {
            const dirent64* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            pid_t thread = 0;
            const char* name = entry->d_name;
            for (; *name >= '0' && *name <= '9'; ++name) {
                thread = thread * 10 + (*name - '0');
            }
            if (*name == '\0' && thread > 0) {
                visit(thread, context);
            }
        }
    }
    close(folder);
}

void threadContexts::prepare() {
    struct sigaction action = {};
    action.sa_sigaction = &answer;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(captureSignal(), &action, nullptr);
}

const ucontext_t* threadContexts::capture(pid_t thread) {
    release();
    slot.thread.store(thread);
    slot.state.store(requested);
    if (syscall(SYS_tgkill, getpid(), thread, captureSignal()) != 0) {
        slot.state.store(idle);
        return nullptr;
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int state = slot.state.load();
        if (state == captured) {
            return &slot.context;
        }
        long left = answerBoundMilliseconds - elapsedMilliseconds(start);
        if (left <= 0) {
            int expected = requested;
            if (slot.state.compare_exchange_strong(expected, idle)) {
                // It answers too late, if ever, and then finds nothing asked of it.
                return nullptr;
            }
            left = 1; // it is copying its context just now
        }
        futexWord::wait(slot.state, state, left);
    }
}

void threadContexts::release() {
    if (slot.state.exchange(idle) != idle) {
        futexWord::wakeAll(slot.state);
    }
    slot.thread.store(0);
}
