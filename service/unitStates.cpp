/*
 * Carries unit states across a reload. collectWhile opens a window in which handOver appends each
 * stopping unit's state, after the states that waiting held. assign then matches them to the new
 * file's monitors and records that file as started. keep returns them to waiting when no file
 * could start. The lock guards only the collected pointer, which units write from their own
 * threads.
 */
#include "service/unitStates.h"

#include <algorithm>

unitStates::unitStates(const outageWatch::clockFunction& clock) : waiting(clock) {}

unitStates::~unitStates() {
    endAll();
}

std::vector<heldState> unitStates::collectWhile(const std::function<void()>& stop) {
    // States kept after an earlier failed start go into the same vector first, so they are matched
    // along with the newly handed ones.
    std::vector<heldState> handed = waiting.release();
    struct collecting {
        // The pointer is set under the lock and cleared by the destructor. Even if stop throws, no
        // unit that ends later can write into the returned vector.
        collecting(unitStates& s, std::vector<heldState>& into) : store(s) {
            std::lock_guard<std::mutex> guard(store.lock);
            store.collected = &into;
        }
        ~collecting() {
            std::lock_guard<std::mutex> guard(store.lock);
            store.collected = nullptr;
        }
        unitStates& store;
    } during(*this, handed);
    stop();
    return handed;
}

void unitStates::handOver(int place, std::unique_ptr<unitState> state) {
    std::lock_guard<std::mutex> guard(lock);
    if (collected != nullptr) {
        collected->push_back({place, std::move(state)});
    }
    // What is not collected ends here, after the lock is let go.
}

std::vector<std::unique_ptr<unitState>> unitStates::assign(std::vector<heldState> handed,
                                                           std::vector<monitorIdentity> monitors) {
    // After sorting by place, before[i] and handed[i] describe the same state, so the indices that
    // matchMonitors returns address handed. A place beyond started makes at throw.
    std::sort(handed.begin(), handed.end(),
              [](const heldState& a, const heldState& b) { return a.place < b.place; });
    std::vector<monitorIdentity> before;
    for (const heldState& held : handed) {
        before.push_back(started.at(held.place));
    }
    const std::vector<int> taking = matchMonitors(before, monitors);
    std::vector<std::unique_ptr<unitState>> assigned(monitors.size());
    for (std::size_t j = 0; j < monitors.size(); ++j) {
        // A negative taking[j] means monitor j matches no earlier monitor and starts afresh.
        if (taking[j] >= 0) {
            assigned[j] = std::move(handed[taking[j]].state);
        }
    }
    started = std::move(monitors);
    // A monitor removed from the file, or whose directory changed, stops watching here.
    return assigned;
}

void unitStates::keep(std::vector<heldState> handed) {
    waiting.keep(std::move(handed));
}

void unitStates::endAll() {
    // The released vector is dropped at once, and destroying its states ends their watches.
    waiting.release();
}
