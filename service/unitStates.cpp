#include "service/unitStates.h"

unitStates::~unitStates() {
    endAll();
}

void unitStates::keepHandedOver(bool keep) {
    std::lock_guard<std::mutex> guard(lock);
    keeping = keep;
}

void unitStates::handOver(const identity& who, std::unique_ptr<unitState> state) {
    std::lock_guard<std::mutex> guard(lock);
    if (keeping) {
        // Each start runs at most one unit of an identity, so nothing is replaced here.
        kept[who].swap(state);
    }
    // What is not kept ends here, after the lock is let go.
}

std::unique_ptr<unitState> unitStates::take(const identity& who) {
    std::lock_guard<std::mutex> guard(lock);
    auto found = kept.find(who);
    if (found == kept.end()) {
        return nullptr;
    }
    std::unique_ptr<unitState> state = std::move(found->second);
    kept.erase(found);
    return state;
}

void unitStates::endAll() {
    std::map<identity, std::unique_ptr<unitState>> ending;
    {
        std::lock_guard<std::mutex> guard(lock);
        ending.swap(kept);
    }
    // Outside the lock: ending a watch may take a moment.
    ending.clear();
}
