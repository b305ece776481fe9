/*
 * Tests the serviceSupport host inside the test process, with a fake service whose construction,
 * reload and state change each test swaps in through fakeBehaviour. A test sets the hooks, and the
 * hooks either log through the host's callbacks or queue signals that the host handles once it
 * runs. runHost then blocks until the host ends. Afterwards the test checks the exit code, the
 * event log lines in order, the states the host asked for, and the record in the status file.
 * SetUp blocks the control signals first, so that no thread ends the process by their default
 * action before the host takes them.
 */
#include "service/serviceSupport.h"

#include "platform/serviceFiles.h"
#include "service/serviceMessages.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/waitFor.h"

#include <boost/make_shared.hpp>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace {

// What a test's service does when the host calls it. Every hook gets the host's callbacks.
struct fakeBehaviour {
    // construct is empty by default, so the constructor tests it before calling it. reload
    // defaults to success and setState to doing nothing.
    std::function<void(serviceCallbacks&)> construct;
    std::function<bool(serviceCallbacks&)> reload = [](serviceCallbacks&) { return true; };
    std::function<void(serviceCallbacks&, int)> setState = [](serviceCallbacks&, int) {};
};

class fakeService : public service {
public:
    fakeService(serviceCallbacks callbacks, fakeBehaviour& behaviour)
        : callbacks(callbacks), behaviour(behaviour) {
        if (behaviour.construct) {
            // The hook gets the member copy, not the constructor's parameter, so a reference the
            // hook keeps stays valid after the constructor returns.
            behaviour.construct(this->callbacks);
        }
    }
    bool reload() override { return behaviour.reload(callbacks); }
    void setState(int state) override { behaviour.setState(callbacks, state); }

private:
    serviceCallbacks callbacks;
    fakeBehaviour& behaviour;
};

// Signals reach the host as they do in the program: sent to the whole process.
void sendToSelf(int signal) {
    // kill to the own pid targets the whole process, unlike raise, so whichever thread waits for
    // or accepts the signal can take it.
    kill(getpid(), signal);
}

// Queued, so that it is sent once the service runs.
void sendWhenRunning(serviceCallbacks& callbacks, int signal) {
    // The signal is copied into the lambda because the lambda runs later, after this function has
    // returned.
    callbacks.post([signal] { sendToSelf(signal); });
}

class serviceSupportTest : public testing::Test {
protected:
    void SetUp() override {
        // As in the program, no thread may take the control signals with their default action.
        sigset_t controls;
        sigemptyset(&controls);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) {
            sigaddset(&controls, signal);
        }
        // The mask applies to this thread and is inherited by the threads it creates later,
        // including those the host starts.
        pthread_sigmask(SIG_BLOCK, &controls, nullptr);
    }

    // Runs a host with the fake service until it ends; returns run's exit code.
    int runHost() {
        // The factory hands every service the fixture's behaviour, so hooks set before runHost
        // apply to the service the host builds.
        serviceSupport host("Quorvel", [this](serviceCallbacks callbacks) {
            return boost::make_shared<fakeService>(callbacks, behaviour);
        });
        return host.run();
    }

    serviceStatusRecord finalStatus() {
        serviceStatusRecord record = {};
        EXPECT_TRUE(readServiceStatusFile(serviceStatusFile("Quorvel"), record));
        return record;
    }

    // The states the host asked the service for, in order.
    std::vector<int> requestedStates() {
        // The setState hook pushes under the same lock, so the copy returned here is never taken
        // mid-push.
        std::lock_guard<std::mutex> guard(lock);
        return states;
    }

    void recordStates() {
        behaviour.setState = [this](serviceCallbacks& callbacks, int state) {
            std::lock_guard<std::mutex> guard(lock);
            states.push_back(state);
            // Logging here marks in the event log where the stop's setState call falls relative to
            // the other events.
            callbacks.logInformation("Units stopped");
        };
    }

    scratchRoot root;
    fakeBehaviour behaviour;
    std::mutex lock;
    std::vector<int> states;
};

} // namespace

TEST_F(serviceSupportTest, startWritesEventOneBeforeWhatTheConstructionQueued) {
    behaviour.construct = [](serviceCallbacks& callbacks) {
        callbacks.logError("Configuration file format error");
        callbacks.log(301, {"/srv/rec"});
        sendWhenRunning(callbacks, SIGTERM);
    };
    recordStates();
    // The construction logged before the host ran, yet event 1 comes first in the log, so the
    // events queued during construction are written only after the running report.
    EXPECT_EQ(runHost(), 0);
    EXPECT_EQ(requestedStates(), std::vector<int>{0});
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{
                  "Information Quorvel 0x00000001 Started up successfully.",
                  "Error Quorvel 0xC0000064 Error: Configuration file format error.",
                  "Success Quorvel 0x0000012D Audio has been received in /srv/rec.",
                  // Queued while stopping, and still written before the host returns.
                  "Information Quorvel 0x0000012C Units stopped."}));
    serviceStatusRecord status = finalStatus();
    EXPECT_EQ(status.status.currentState, serviceState::stopped);
    EXPECT_EQ(status.status.win32ExitCode, 0u);
    EXPECT_EQ(status.status.serviceType, 0x30u);
    EXPECT_EQ(status.status.controlsAccepted, 0x0Du);
    // Two reports: running after the construction, then stopped after SIGTERM.
    EXPECT_EQ(status.reports, 2u) << "running, then stopped";
}

TEST_F(serviceSupportTest, parameterChangeWritesEventSixBeforeWhatTheReloadQueues) {
    behaviour.construct = [](serviceCallbacks& callbacks) { sendWhenRunning(callbacks, SIGHUP); };
    behaviour.reload = [](serviceCallbacks& callbacks) {
        callbacks.logInformation("Reloaded");
        // Queuing the stop from inside the reload keeps the order: event 6, the reload's own
        // event, then the stop.
        sendWhenRunning(callbacks, SIGTERM);
        return true;
    };
    recordStates();
    EXPECT_EQ(runHost(), 0);
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{"Information Quorvel 0x00000001 Started up successfully.",
                                        "Information Quorvel 0x00000006 Reloading configuration.",
                                        "Information Quorvel 0x0000012C Reloaded.",
                                        "Information Quorvel 0x0000012C Units stopped."}));
    EXPECT_EQ(requestedStates(), std::vector<int>{0});
    // The reload leaves the state at running, yet the host still writes a report, which makes
    // three.
    EXPECT_EQ(finalStatus().reports, 3u) << "running, unchanged after the reload, stopped";
}

TEST_F(serviceSupportTest, aReloadThatFailsStopsTheServiceAsAFailure) {
    behaviour.construct = [](serviceCallbacks& callbacks) { sendWhenRunning(callbacks, SIGHUP); };
    // A reload that returns false ends run with a nonzero code and the service-specific failure
    // code. Event 0xC0000003 is logged before the stop's setState.
    behaviour.reload = [](serviceCallbacks&) { return false; };
    recordStates();
    EXPECT_NE(runHost(), 0);
    EXPECT_EQ(requestedStates(), std::vector<int>{0});
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "Information Quorvel 0x00000001 Started up successfully.",
                                 "Information Quorvel 0x00000006 Reloading configuration.",
                                 "Error Quorvel 0xC0000003 Could not initialize the service.",
                                 "Information Quorvel 0x0000012C Units stopped."}));
    serviceStatusRecord status = finalStatus();
    EXPECT_EQ(status.status.currentState, serviceState::stopped);
    EXPECT_EQ(status.status.win32ExitCode, serviceExitCode::serviceSpecific);
    EXPECT_EQ(status.status.serviceSpecificExitCode, serviceMessage::serviceInitFailed);
}

TEST_F(serviceSupportTest, aFailedStartEndsWithAFailureAndNeverReportsRunning) {
    behaviour.construct = [](serviceCallbacks& callbacks) {
        callbacks.logError("Configuration file not usable");
        // Throwing from the construction means the host never reports running. Its failure event
        // still precedes the error the construction logged.
        throw std::runtime_error("Configuration file not usable");
    };
    EXPECT_NE(runHost(), 0);
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{
                  "Error Quorvel 0xC0000003 Could not initialize the service.",
                  "Error Quorvel 0xC0000064 Error: Configuration file not usable."}));
    serviceStatusRecord status = finalStatus();
    EXPECT_EQ(status.status.currentState, serviceState::stopped);
    EXPECT_EQ(status.status.win32ExitCode, serviceExitCode::serviceSpecific);
    EXPECT_EQ(status.status.serviceSpecificExitCode, serviceMessage::serviceInitFailed);
    EXPECT_EQ(status.reports, 1u) << "stopped is the only report";
}

TEST_F(serviceSupportTest, aStopSentWhileTheServiceStartsWaitsUntilItRuns) {
    behaviour.construct = [](serviceCallbacks&) {
        // SIGTERM is blocked in every thread, so it stays pending until the dispatcher takes it.
        // Waiting until it leaves the pending set proves the stop arrived during construction. The
        // host must still start up first, as the expected events show.
        sendToSelf(SIGTERM);
        // Go on only once the dispatcher has taken the signal.
        ASSERT_TRUE(waitFor([] {
            sigset_t pending;
            sigpending(&pending);
            return sigismember(&pending, SIGTERM) == 0;
        }));
    };
    recordStates();
    EXPECT_EQ(runHost(), 0);
    EXPECT_EQ(requestedStates(), std::vector<int>{0});
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{"Information Quorvel 0x00000001 Started up successfully.",
                                        "Information Quorvel 0x0000012C Units stopped."}));
    EXPECT_EQ(finalStatus().status.currentState, serviceState::stopped);
}
