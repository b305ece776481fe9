#pragma once

#include "service/unitState.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// The states that the units stopped by a reload hand over, kept until the units of the reloaded
// configuration take them. Units hand them over on their own threads as they end.
class unitStates {
public:
    // Which monitor a state belongs to: its directory exactly as configured, and how many monitors
    // of that directory come before it in the file.
    typedef std::pair<std::string, int> identity;

    // Ends the watches of every state still kept.
    ~unitStates();

    // While true, states handed over are kept; otherwise their watches end at once, on the calling
    // thread (the ending unit's own, so that the units of a stop end theirs side by side).
    void keepHandedOver(bool keep);
    void handOver(const identity& who, std::unique_ptr<unitState> state);
    // The state kept for the monitor; null when there is none.
    std::unique_ptr<unitState> take(const identity& who);
    // Ends the watches of every state kept.
    void endAll();

private:
    std::mutex lock;
    bool keeping = false;
    std::map<identity, std::unique_ptr<unitState>> kept;
};
