#include "service/unitStates.h"

#include "platform/threadBody.h"

#include <system_error>
#include <thread>
#include <vector>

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
    // A polling watch ends only after its helpers' current round, up to a second: the watches end
    // side by side, so that hundreds of them take no longer than one. One whose thread the system
    // refuses ends here.
    std::vector<std::thread> enders;
    enders.reserve(ending.size());
    for (auto& entry : ending) {
        try {
            enders.emplace_back([state = std::move(entry.second)]() mutable {
                runThreadBody([&state] { state.reset(); });
            });
        } catch (const std::system_error&) {
        }
    }
    for (std::thread& ender : enders) {
        ender.join();
    }
}
