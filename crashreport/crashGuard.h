#pragma once

#include <memory>

struct guardState;

// Turns every crash of the process into a text report piped to crashpost (see crashReport.h).
// Create one at the start of the program's main function; while it exists, it covers every thread:
// - a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS), as
//   exceptionRecord.h maps it; a thread out of stack too, where it has an alternate signal stack
//   (platform/alternateSignalStack.h) for the report to run on;
// - a C++ exception that no handler catches (std::terminate);
// - a failed allocation (the new handler) and a call of a pure virtual function: both raise an
//   access violation at once, reported with the hook as the faulting code.
// The C library here has no invalid-parameter handler to hook: a bad argument fails with errno
// or faults, and the fault is reported.
//
// After the report the process ends as it would have without the guard: the handlers from before
// come back and the signal is delivered to them again (the default action ends the process, so
// its exit status names the signal); std::terminate goes on to the terminate handler from before.
// A report that cannot be finished within seconds is abandoned (watchdog.h). A second thread
// that crashes meanwhile waits for the first report.
//
// The guard also loads the debug-help library from the module's folder and starts its symbol
// handler, so that the report can name functions and source lines. Without the library the report
// has no frame lines and every other part.
class crashGuard {
public:
    crashGuard();
    // Puts back the handlers from before; a later crash is no longer reported.
    ~crashGuard();
    crashGuard(const crashGuard&) = delete;
    crashGuard& operator=(const crashGuard&) = delete;

private:
    std::unique_ptr<guardState> state;
};
