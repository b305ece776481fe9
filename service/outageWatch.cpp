/*
 * Keeps the monitors of held unit states checked on a background thread while no unit runs them,
 * and records when audio arrives. keep() and release() each stop that thread first, so states and
 * visitors change only while it is stopped. visitors[i] always serves states[i].
 */
#include "service/outageWatch.h"

#include "platform/debugOutput.h"
#include "service/audioFile.h"

#include <chrono>

class outageWatch::arrivals : public dirUpdateVisitorNull {
public:
    arrivals(unitState& s, const clockFunction& c) : state(s), clock(c) {}

    void added(const std::string& path) override {
        if (isAudioFile(path)) {
            // Traced as the unit before traced audio: when it checked silence.
            if (state.lastAudio.IsValid()) {
                outputDebugString("act");
            }
            state.audioWhileStopping = clock();
        }
    }
    // Ends this state's checks for the current round in look().
    void idle() override { quiet = true; }

    bool quiet = false;

private:
    unitState& state;
    const clockFunction& clock;
};

outageWatch::outageWatch(const clockFunction& c) : clock(c) {}

outageWatch::~outageWatch() {
    stopLooking();
}

void outageWatch::keep(std::vector<heldState> more) {
    stopLooking();
    for (heldState& held : more) {
        // A state without a monitor is neither kept nor returned by release().
        if (held.state && held.state->monitor) {
            visitors.emplace_back(new arrivals(*held.state, clock));
            held.state->monitor->retarget(visitors.back().get());
            states.push_back(std::move(held));
        }
    }
    // A keep with nothing new still restarts the thread for the states kept before.
    if (!states.empty()) {
        stopping = false;
        looker = std::thread(&outageWatch::look, this);
    }
}

std::vector<heldState> outageWatch::release() {
    stopLooking();
    std::vector<heldState> released;
    released.swap(states);
    // The unit that takes a state makes itself its watch's visitor before its first check.
    visitors.clear();
    return released;
}

void outageWatch::stopLooking() {
    if (!looker.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock so that look() cannot miss it between its test and its wait.
        stopping = true;
    }
    wake.notify_all();
    looker.join();
}

void outageWatch::look() {
    std::unique_lock<std::mutex> guard(lock);
    while (!stopping) {
        guard.unlock();
        for (std::size_t i = 0; i < states.size(); ++i) {
            arrivals& visitor = *visitors[i];
            visitor.quiet = false;
            // At most checksPerRound checks per state each round, so one busy monitor cannot
            // starve the others.
            for (int n = 0; n < checksPerRound && !visitor.quiet; ++n) {
                states[i].state->monitor->check(0);
            }
        }
        guard.lock();
        wake.wait_for(guard, std::chrono::seconds(1), [this] { return stopping; });
    }
}
