#pragma once

#include "service/pollPacer.h"
#include "tests/fixtures/awaiting.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <wx/thread.h>

// Paces polling helpers for tests and counts their rounds. Running free, a round follows the
// previous one at once; stepped, each round waits for a step, so that with one helper the test
// knows exactly which changes a round has seen.
class testPacer : public pollPacer {
public:
    explicit testPacer(bool steppedRounds = false) : stepped(steppedRounds) {}

    void betweenRounds(const waitFunction& wait) override {
        rounds.update([this] { ++count; });
        if (stepped) {
            permits.Wait();
        } else {
            wait(std::chrono::milliseconds(1));
        }
    }

    // Lets one round go on.
    void step() { permits.Post(); }
    void awaitRounds(int n) {
        rounds.await("a polling round", [this, n] { return count >= n; });
    }
    // Runs free from now on, so that helpers can see their stop.
    void release() {
        stepped = false;
        for (int n = 0; n < 1000; ++n) {
            permits.Post();
        }
    }

private:
    std::atomic<bool> stepped;
    wxSemaphore permits;
    awaiting::board rounds;
    int count = 0;
};
