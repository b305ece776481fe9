// What the status file shows of a stop: the dispatcher shows it pending from its arrival, before
// the handler runs, until the service reports that it stopped.

#include "platform/serviceDispatcher.h"

#include "platform/serviceFiles.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/waitFor.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// The case a test's service runs, and what it saw; the service's main function and its handler
// are plain functions, as a control manager calls them.
struct stopCase {
    const char* name;
    // The stop comes before the service reports that it runs.
    bool whileStarting;
    bool acceptsStop;
};
const stopCase* current = nullptr;
serviceStatusHandle handle = nullptr;
serviceStatus status;
// The state the status file showed at each moment the service looked, from either thread.
std::mutex seenLock;
std::vector<std::uint32_t> seen;
std::atomic<bool> handled{false};
// The service has looked at the file after its report that it runs; a stop taken meanwhile may
// reach the handler at once.
std::atomic<bool> runningNoted{false};

std::uint32_t shownState() {
    serviceStatusRecord record;
    return readServiceStatusFile(serviceStatusFile("Quorvel"), record) ? record.status.currentState
                                                                       : 0;
}

void noteShownState() {
    std::lock_guard<std::mutex> guard(seenLock);
    seen.push_back(shownState());
}

bool taken(int signal) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal) == 0;
}

// Sends the signal and returns once the dispatcher has read it; the dispatcher handles what it
// read before it reads the next.
void sendAndAwaitTaken(int signal) {
    kill(getpid(), signal);
    EXPECT_TRUE(waitFor([signal] { return taken(signal); }));
}

void report(std::uint32_t state) {
    status.currentState = state;
    EXPECT_TRUE(setServiceStatus(handle, status));
    noteShownState();
}

// Runs on the dispatcher's thread: a stop it accepts, or the interrogation that follows one it
// does not, shows what the file holds then.
void handler(std::uint32_t) {
    EXPECT_TRUE(waitFor([] { return runningNoted.load(); }));
    noteShownState();
    report(serviceState::stopped);
    handled = true;
}

void serviceMain(int, char**) {
    handle = registerServiceCtrlHandler("Quorvel", &handler);
    status = {serviceTypeWin32,
              serviceState::startPending,
              current->acceptsStop ? serviceAccept::stop : serviceAccept::paramChange,
              0,
              0,
              0,
              0};
    if (current->whileStarting) {
        // Read, the stop is shown right after; before the service reports anything.
        sendAndAwaitTaken(SIGTERM);
        EXPECT_TRUE(waitFor([] { return shownState() == serviceState::stopPending; }));
        noteShownState();
    }
    report(serviceState::running);
    runningNoted = true;
    if (!current->whileStarting) {
        sendAndAwaitTaken(SIGTERM);
    }
    if (!current->acceptsStop) {
        sendAndAwaitTaken(SIGUSR1);
    }
    EXPECT_TRUE(waitFor([] { return handled.load(); }));
}

} // namespace

TEST(serviceDispatcher, aStopIsShownPendingFromItsArrivalUntilTheServiceReportsStopped) {
    // As in the program: no thread may take a control signal with its default action.
    blockServiceControlSignals();
    using S = std::vector<std::uint32_t>;
    const std::uint32_t pending = serviceState::stopPending, running = serviceState::running,
                        stopped = serviceState::stopped;
    const struct {
        stopCase c;
        S seen;
    } cases[] = {
        {{"a stop while it runs", false, true}, S{running, pending, stopped}},
        // What the service reports meanwhile does not hide the stop.
        {{"a stop while it starts", true, true}, S{pending, pending, pending, stopped}},
        // Dropped: the service's own report is shown again, and the interrogation after it sees
        // that.
        {{"a stop it does not accept", false, false}, S{running, running, stopped}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.c.name);
        scratchRoot root;
        current = &each.c;
        seen.clear();
        handled = false;
        runningNoted = false;
        EXPECT_EQ(runServiceDispatcher("Quorvel", &serviceMain), 0);
        EXPECT_EQ(seen, each.seen);
        EXPECT_EQ(shownState(), stopped);
    }
}
