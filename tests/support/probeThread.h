#pragma once

// A controllable thread whose every round the test drives, and the record through which the test
// steers and watches it. The record lives with the test and outlives the thread object.

#include "support/controllableThread.h"
#include "tests/fixtures/awaiting.h"

#include <atomic>
#include <utility>
#include <vector>

struct probe {
    // Set by the test.
    std::atomic<int> epoch{0};         // stamped on every result of checkControl
    std::atomic<bool> freeRun{false};  // rounds stop waiting for ticks
    std::atomic<bool> endOnOwn{false}; // the round leaves the loop without another checkControl
    probe* sibling = nullptr;          // started in the same group once a stop has been consumed
    bool parkInExit = false;           // on leaving, waits for letExit before leaving the group
    bool parkInDestructor = false;     // when the toolkit deletes it, waits for letDestroy
    wxSemaphore tick;                  // each post lets one round end
    wxSemaphore letExit;
    wxSemaphore letDestroy;

    // Reported by the thread, read under the board's lock.
    awaiting::board board;
    int checksEntered = 0;
    int rounds = 0;
    std::vector<std::pair<bool, int>> results; // what checkControl returned, and the epoch then
    bool inExit = false;
    bool exitAllowed = false;
    bool inDestructor = false;
    bool bodyEnded = false;
    bool destroyed = false;

    // Lets the body loop freely, so that it reaches its next checkControl at once.
    void release() {
        freeRun = true;
        tick.Post();
    }
    // Asks the body to leave its loop on its own at the end of the current round.
    void endOwnLoop() {
        endOnOwn = true;
        tick.Post();
    }
    void awaitRounds(int n) {
        board.await("a round of the probe", [&] { return rounds >= n; });
    }
    void awaitDestroyed() {
        board.await("the end of the probe", [&] { return destroyed; });
    }
    bool ended() {
        return board.read([&] { return bodyEnded; });
    }
    std::vector<std::pair<bool, int>> checkResults() {
        return board.read([&] { return results; });
    }
};

class probeThread : public controllableThread {
public:
    probeThread(threadGroup* group, probe& p, unsigned int stackSize = 0);
    ~probeThread() override;

protected:
    ExitCode threadBody() override;
    void OnExit() override;

private:
    probe& record;
};
