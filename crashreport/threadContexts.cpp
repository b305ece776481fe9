/*
 * Captures other threads' contexts by a signal. captureBatch puts one slot per thread into state
 * requested, signals each thread, and waits on answered for a bounded time. The handler answer
 * moves its slot to capturing, copies the context, sets held, and waits until release sets the
 * slot back to idle. captured hands out contexts only from held slots.
 */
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

// How long the threads of a batch may take to answer; one that does not gets no line in the
// report.
constexpr long answerBoundMilliseconds = 250;

// Slot states: idle (nothing asked), requested, capturing (the handler is copying), held (copy
// done, thread waiting).
enum : int { idle, requested, capturing, held };

struct captureSlot {
    std::atomic<int> state;
    std::atomic<pid_t> thread;
    ucontext_t context;
};

captureSlot slots[threadContexts::batchRoom];
std::size_t slotCount = 0;
// How many threads of the batch have answered.
std::atomic<int> answered{0};

long elapsedMilliseconds(const timespec& since) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: started at 1.9 s and now 2.4 s gives (2 - 1) * 1000 + (400000000 - 900000000) /
    // 1000000 = 1000 - 500 = 500.
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

void answer(int, siginfo_t*, void* context) {
    // Restored at the end, because the calls below can change errno under the interrupted code.
    int savedErrno = errno;
    const pid_t self = gettid();
    for (captureSlot& slot : slots) {
        int expected = requested;
        // Claims only a slot still in requested, so a slot already set back to idle after the wait
        // bound is left alone.
        if (slot.thread.load() != self ||
            !slot.state.compare_exchange_strong(expected, capturing)) {
            continue;
        }
        std::memcpy(&slot.context, context, sizeof slot.context);
        slot.state.store(held);
        answered.fetch_add(1);
        futexWord::wakeAll(answered);
        // Wait until released; the process ends meanwhile if the report never finishes.
        while (slot.state.load() == held) {
            futexWord::wait(slot.state, held, 1000);
        }
        break;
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
            // d_reclen is each entry's full length, so at steps over entries of any name length.
            at += entry->d_reclen;
            pid_t thread = 0;
            const char* name = entry->d_name;
            for (; *name >= '0' && *name <= '9'; ++name) {
                thread = thread * 10 + (*name - '0');
            }
            // "." and ".." stop the digit loop at '.', and an empty name leaves thread at 0, so
            // only numeric names are visited: "1234" gives thread 1234.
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

void threadContexts::captureBatch(const pid_t* threads, std::size_t count) {
    release();
    slotCount = count < batchRoom ? count : batchRoom;
    answered.store(0);
    int asked = 0;
    for (std::size_t i = 0; i < slotCount; ++i) {
        slots[i].thread.store(threads[i]);
        slots[i].state.store(requested);
    }
    for (std::size_t i = 0; i < slotCount; ++i) {
        // After a failed send no answer can come, so that slot goes back to idle and is not
        // counted in asked.
        if (syscall(SYS_tgkill, getpid(), threads[i], captureSignal()) == 0) {
            ++asked;
        } else {
            slots[i].state.store(idle);
        }
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int now; (now = answered.load()) < asked;) {
        const long left = answerBoundMilliseconds - elapsedMilliseconds(start);
        if (left <= 0) {
            break;
        }
        // Sleeps until answered differs from now or the time left passes; the loop then checks
        // both again.
        futexWord::wait(answered, now, left);
    }
    for (std::size_t i = 0; i < slotCount; ++i) {
        int expected = requested;
        // A thread that answers too late, if ever, finds nothing asked of it.
        slots[i].state.compare_exchange_strong(expected, idle);
        // One copying its context just now is about to be done.
        while (slots[i].state.load() == capturing) {
            // Polls with a 1 ms bound until that handler has set held.
            futexWord::wait(answered, answered.load(), 1);
        }
    }
}

const ucontext_t* threadContexts::captured(std::size_t index) {
    return index < slotCount && slots[index].state.load() == held ? &slots[index].context : nullptr;
}

void threadContexts::release() {
    for (std::size_t i = 0; i < slotCount; ++i) {
        // Wakes only slots that were not idle; a held thread's wait loop then sees idle and
        // returns.
        if (slots[i].state.exchange(idle) != idle) {
            futexWord::wakeAll(slots[i].state);
        }
        slots[i].thread.store(0);
    }
    slotCount = 0;
}
