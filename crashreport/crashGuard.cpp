#include "crashreport/crashGuard.h"

#include "crashreport/crashReport.h"
#include "crashreport/dbghelpBinder.h"
#include "crashreport/exceptionRecord.h"
#include "crashreport/futexWord.h"
#include "crashreport/moduleinfo/codeModulePath.h"
#include "crashreport/pureCallHook.h"
#include "crashreport/reportRecovery.h"
#include "crashreport/watchdog.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::size_t fatalSignalCount = sizeof fatalSignals / sizeof fatalSignals[0];

} // namespace

struct guardState {
    pid_t process;
    bool symbolsInitialised;
    // The handlers the guard replaced, to put back.
    struct sigaction previousFilter[fatalSignalCount];
    std::terminate_handler previousTerminateHandler;
    std::new_handler previousNewHandler;
    purecallFunction previousPurecallHandler;
    // The guard that was armed before this one.
    guardState* outer;
};

namespace {

std::atomic<guardState*> armed{nullptr};

// The thread that writes the report, 0 before any crash; then whether its report is done.
std::atomic<pid_t> reportingThread{0};
std::atomic<int> reportFinished{0};

void restoreHandlers(const guardState& state) {
    setPurecallHandler(state.previousPurecallHandler);
    std::set_new_handler(state.previousNewHandler);
    std::set_terminate(state.previousTerminateHandler);
    for (std::size_t i = 0; i < fatalSignalCount; ++i) {
        sigaction(fatalSignals[i], &state.previousFilter[i], nullptr);
    }
}

// The guard armed first: its handlers from before are the process's own.
guardState* outermost() {
    guardState* state = armed.load();
    while (state != nullptr && state->outer != nullptr) {
        state = state->outer;
    }
    return state;
}

// Claims the report for this thread: true when it is to write it. A thread that comes second
// waits until the report is done; the one writing it comes here again only by a fault inside
// the report, which ends the block it was writing or, outside any block, the process.
bool claimReport(bool fault) {
    const pid_t self = gettid();
    pid_t holder = 0;
    if (reportingThread.compare_exchange_strong(holder, self)) {
        return true;
    }
    if (holder == self) {
        if (fault) {
            reportRecovery::recoverFromFault();
            watchdog::endProcess(watchdog::endingSignal());
        }
        return false;
    }
    while (reportFinished.load() == 0) {
        futexWord::wait(reportFinished, 0, 100);
    }
    return false;
}

void reportCrash(int signal, const exceptionRecord& record, const ucontext_t& context,
                 bool signalContext) {
    watchdog::start(signal);
    writeCrashReport(record, context, signalContext);
    if (guardState* state = outermost()) {
        restoreHandlers(*state);
    }
    watchdog::stop();
    reportFinished.store(1);
    futexWord::wakeAll(reportFinished);
}

void unhandledExceptionFilter(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    // A signal sent by a process is not raised again by returning.
    const bool sent = info->si_code <= 0;
    // abort() inside the report (the allocator finding its heap damaged) sends SIGABRT to this
    // process; returning would only let abort() raise it again with the default action.
    const bool aborted = signal == SIGABRT && sent && info->si_pid == getpid();
    if (claimReport(!sent || aborted)) {
        const ucontext_t& interrupted = *static_cast<const ucontext_t*>(context);
        reportCrash(signal, signalExceptionRecord(*info, interrupted), interrupted, true);
    } else if (reportingThread.load() == gettid()) {
        // Sent to the reporting thread while it reports: the report goes on.
        errno = savedErrno;
        return;
    }
    // As without the guard, now under the handler from before: the default action comes at once;
    // a handler of the program's own sees the fault itself when it happens again on return.
    struct sigaction now;
    if (sent || (sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
                 now.sa_handler == SIG_DFL)) {
        raise(signal);
    }
    errno = savedErrno;
}

void terminateHandler() {
    const std::terminate_handler previous =
        outermost() != nullptr ? outermost()->previousTerminateHandler : nullptr;
    if (claimReport(false)) {
        ucontext_t context;
        getcontext(&context);
        reportCrash(
            SIGABRT,
            terminateExceptionRecord(reinterpret_cast<std::uint64_t>(__builtin_return_address(0))),
            context, false);
    } else if (reportingThread.load() == gettid()) {
        // std::terminate inside the report itself.
        watchdog::endProcess(SIGABRT);
    }
    if (previous != nullptr) {
        previous();
    }
    std::abort();
}

// An access violation on the calling thread, with the caller as the faulting code.
[[noreturn]] void raiseAccessViolation() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 0;
    __builtin_unreachable();
}

void newHandler() {
    raiseAccessViolation();
}

void purecallHandler() {
    raiseAccessViolation();
}

} // namespace

crashGuard::crashGuard() : state(new guardState()) {
    state->process = getpid();
    state->symbolsInitialised = false;
    if (dbghelpBinder::init()) {
        const std::string folder = codeModuleFolder();
        state->symbolsInitialised =
            dbghelpBinder::SymInitialize(state->process, folder.c_str(), 1) != 0;
    }
    struct sigaction filter = {};
    filter.sa_sigaction = &unhandledExceptionFilter;
    // Re-entered by a fault inside the report itself, which then ends that block only. On the
    // thread's alternate signal stack where it has one: a thread out of stack is reported too.
    filter.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&filter.sa_mask);
    for (std::size_t i = 0; i < fatalSignalCount; ++i) {
        sigaction(fatalSignals[i], &filter, &state->previousFilter[i]);
    }
    state->previousTerminateHandler = std::set_terminate(&terminateHandler);
    state->previousNewHandler = std::set_new_handler(&newHandler);
    state->previousPurecallHandler = setPurecallHandler(&purecallHandler);
    state->outer = armed.exchange(state.get());
}

crashGuard::~crashGuard() {
    restoreHandlers(*state);
    armed.store(state->outer);
    if (state->symbolsInitialised) {
        dbghelpBinder::SymCleanup(state->process);
    }
}
