// A program that crashes in the way its command line names, under a crash guard, for the tests
// of the crash report. It prints the ids of its threads first. Usage:
//   qv_crash_probe [--unguarded] MODE
//   qv_crash_probe bind LIBRARY   (binds the debug-help library, puts LIBRARY in its place, binds
//                                  again, and prints both answers)
// The lines that crash carry a comment "crash line: MODE"; the tests look them up.

#include "crashProbe/probeExceptions.h"
#include "crashreport/crashGuard.h"
#include "crashreport/dbghelpBinder.h"
#include "platform/threadBody.h"
#ifdef QV_PROBE_ALLOCATOR_LOCK
#include "crashProbe/lockingAllocator.h"
#endif

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace probe {

std::mutex lock;
std::condition_variable changed;
int parked = 0;
// Never set: the waiting threads wait until the process ends.
bool released = false;

void say(const char* role) {
    std::lock_guard<std::mutex> guard(lock);
    std::printf("thread %s %ld\n", role, static_cast<long>(gettid()));
    std::fflush(stdout);
}

__attribute__((noinline)) void writeThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1; // crash line: null-write
}

__attribute__((noinline)) void readBadAddress() {
    volatile int* volatile target = reinterpret_cast<volatile int*>(0x10);
    std::printf("%d\n", *target); // crash line: bad-read
}

// Calls code in its own frame, as through a function pointer that points into the stack.
__attribute__((noinline)) void callIntoTheStack() {
    volatile char frame[64] = {};
    void (*volatile code)() = reinterpret_cast<void (*)()>(frame);
    code(); // crash line: execute-stack
}

__attribute__((noinline)) void callThroughNull() {
    void (*volatile code)() = nullptr;
    code(); // crash line: execute-null
}

// Jumps, rather than calls, to where no code lies, from a frame with locals of its own: unlike
// right after a call, the word at the stack pointer is no return address. The locals point into
// the program's data and nowhere.
__attribute__((noinline)) void jumpToNowhere(std::uintptr_t address) {
    __asm__ volatile(".rept 4\n\t"
                     "pushq $0\n\t"
                     "pushq %1\n\t"
                     ".endr\n\t"
                     "jmp *%0"
                     :
                     : "r"(address), "r"(&parked)
                     : "memory");
    __builtin_unreachable();
}

__attribute__((noinline)) void jumpFromAFrameToNowhere() {
    jumpToNowhere(0x10); // crash line: jump-nowhere
}

__attribute__((noinline)) void divideByZero() {
    volatile int one = 1;
    volatile int zero = 0;
    std::printf("%d\n", one / zero); // crash line: divide
}

__attribute__((noinline)) void hitBreakpoint() {
    __asm__ volatile("int3; nop"); // crash line: breakpoint
}

// A system call this process may not make: the kernel answers with SIGSYS. Only this call with
// its mark is refused, so that the report and crashpost, which inherit the filter, go on.
__attribute__((noinline)) void makeRefusedSystemCall() {
    constexpr unsigned mark = 0x51ca11;
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getppid, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, mark, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter = {sizeof program / sizeof program[0], program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        std::perror("seccomp");
        std::exit(2);
    }
    syscall(SYS_getppid, mark); // crash line: bad-system-call
}

__attribute__((noinline)) void callAbort() {
    std::abort(); // crash line: abort
}

__attribute__((noinline)) void throwRuntimeError() {
    throw std::runtime_error("probe failure"); // crash line: runtime-error
}

__attribute__((noinline)) void throwBoostException() {
    throw diskFull() << deviceName("sda"); // crash line: boost-exception
}

__attribute__((noinline)) void allocateTooMuch() {
    volatile std::size_t size = std::size_t(1) << 60;
    void* volatile block = ::operator new(size); // crash line: new-handler
    ::operator delete(block);
}

struct base {
    base() { callPure(); } // crash line: pure-virtual
    virtual ~base() {}
    __attribute__((noinline)) void callPure() { pure(); }
    virtual void pure() = 0;
};

struct derived : base {
    void pure() override {}
};

__attribute__((noinline)) void callPureVirtual() {
    derived object;
}

__attribute__((noinline)) void waitForever() {
    std::unique_lock<std::mutex> guard(lock);
    ++parked;
    changed.notify_all();
    changed.wait(guard, [] { return released; });
}

void awaitParked(int count) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [count] { return parked == count; });
}

__attribute__((noinline)) void descend(int depth) {
    if (depth == 0) {
        waitForever();
    } else {
        descend(depth - 1);
    }
}

__attribute__((noinline)) void descendThenCrash(int depth) {
    if (depth == 0) {
        writeThroughNull();
    } else {
        descendThenCrash(depth - 1);
    }
}

// Returns only when the depth wraps around, long after the stack is gone.
__attribute__((noinline)) int recurseForever(int depth) {
    if (depth < 0) {
        return 0;
    }
    volatile char frame[64];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    return recurseForever(depth + 1) + frame[0]; // crash line: stack-overflow
}

// On a thread started as every thread of the service is.
void overflowTheStackOfAThread() {
    std::thread overflowing([] { runThreadBody([] { recurseForever(0); }); });
    overflowing.join();
}

// Threads that wait while another one crashes.
void crashOnASecondThread() {
    std::vector<std::thread> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.emplace_back([] {
            say("waiter");
            waitForever();
        });
    }
    awaitParked(3);
    std::thread crasher([] {
        say("crasher");
        writeThroughNull();
    });
    crasher.join();
}

// Enough threads with deep stacks that the report outgrows a pipe nobody reads.
void crashAmongManyThreads() {
    const int count = 48;
    for (int i = 0; i < count; ++i) {
        std::thread([] { descend(40); }).detach();
    }
    awaitParked(count);
    writeThroughNull();
}

int bindTwice(const char* library) {
    std::printf("init %d\n", dbghelpBinder::init());
    std::filesystem::path beside = std::filesystem::canonical("/proc/self/exe").parent_path();
    // A new file: the one there may be loaded, and must not change under the loader.
    std::filesystem::remove(beside / dbghelpBinder::fileName);
    std::filesystem::copy_file(library, beside / dbghelpBinder::fileName);
    std::printf("init %d\n", dbghelpBinder::init());
    return 0;
}

int crash(const std::string& mode) {
    say("main");
    if (mode == "null-write") {
        writeThroughNull();
    } else if (mode == "bad-read") {
        readBadAddress();
    } else if (mode == "execute-stack") {
        callIntoTheStack();
    } else if (mode == "execute-null") {
        callThroughNull();
    } else if (mode == "jump-nowhere") {
        jumpFromAFrameToNowhere();
    } else if (mode == "divide") {
        divideByZero();
    } else if (mode == "breakpoint") {
        hitBreakpoint();
    } else if (mode == "bad-system-call") {
        makeRefusedSystemCall();
    } else if (mode == "stack-overflow") {
        overflowTheStackOfAThread();
    } else if (mode == "abort") {
        callAbort();
    } else if (mode == "runtime-error") {
        throwRuntimeError();
    } else if (mode == "boost-exception") {
        throwBoostException();
    } else if (mode == "terminate") {
        std::terminate();
    } else if (mode == "new-handler") {
        allocateTooMuch();
    } else if (mode == "pure-virtual") {
        callPureVirtual();
    } else if (mode == "second-thread") {
        crashOnASecondThread();
    } else if (mode == "many-threads") {
        crashAmongManyThreads();
    } else if (mode == "deep-stack") {
        descendThenCrash(400);
    } else if (mode == "wait") {
        for (;;) {
            pause();
        }
#ifdef QV_PROBE_ALLOCATOR_LOCK
    } else if (mode == "allocator") {
        holdAllocatorLock();
        writeThroughNull();
    } else if (mode == "aborting-allocator") {
        damageAllocator();
        writeThroughNull();
#endif
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    return 0;
}

} // namespace probe

int main(int argc, char** argv) {
    // Crashing is the point; core files are not.
    rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (argc == 3 && std::strcmp(argv[1], "bind") == 0) {
        return probe::bindTwice(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--unguarded") == 0) {
        return probe::crash(argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--unguarded] MODE | bind LIBRARY\n", argv[0]);
        return 2;
    }
    crashGuard guard;
    return probe::crash(argv[1]);
}
