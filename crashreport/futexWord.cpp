/*
 * Wraps the futex system call on the atomic int's own storage, with process-private operations and
 * a relative timeout; each call's result is ignored.
 */
#include "crashreport/futexWord.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(std::atomic<int>) == sizeof(int), "the kernel waits on a plain int");

void futexWord::wait(std::atomic<int>& word, int expected, long milliseconds) {
    // For example, 1500 ms becomes 1 s and 500000000 ns.
    timespec timeout = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected, &timeout,
            nullptr, 0);
}

void futexWord::wakeAll(std::atomic<int>& word) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr,
            0);
}
