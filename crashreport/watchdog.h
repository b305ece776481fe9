#pragma once

// Keeps a crash from hanging the process: a report that cannot be finished (the allocator's lock
// held by the crashed code, a crash-report program that does not read) is abandoned, and the
// process ends as it would have without the crash guard.
namespace watchdog {

// The time a report may take.
constexpr unsigned limitSeconds = 10;

// From now on, unless stop comes first within the limit: writes a line to standard error and ends
// the process by the default action of signal.
void start(int signal);
void stop();

// The signal the latest start was given: the one that ends the process when the report goes
// wrong. SIGABRT before any start.
int endingSignal();

// Ends the process at once by the default action of signal.
[[noreturn]] void endProcess(int signal);

} // namespace watchdog
