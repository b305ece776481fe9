#pragma once

#include "service/heldState.h"
#include "service/monitorIdentity.h"
#include "service/outageWatch.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The way of each unit's state from the unit that a reload stops to the unit of the reloaded
// file that takes its place: to the monitor it belongs to, wherever the file now has it. What no
// loaded file takes waits, still watching, for a reload that loads one.
class unitStates {
public:
    explicit unitStates(const outageWatch::clockFunction& clock = &wxDateTime::UNow);
    // Ends the watches of every state still kept.
    ~unitStates();

    // Runs stop, which stops every unit, and returns the states that the units handed over
    // meanwhile, and those a reload kept, each with the place of its monitor in the file the units
    // were started from.
    std::vector<heldState> collectWhile(const std::function<void()>& stop);
    // Called by a unit on its own thread as it ends, with the place of its monitor in the file.
    // Outside collectWhile (the service's stop) the state ends here, so that the units end their
    // watches side by side.
    void handOver(int place, std::unique_ptr<unitState> state);

    // The monitors of the file being started, in its order: each gets the state of the monitor it
    // belongs to (matchMonitors), or null to start afresh. The states that none takes end.
    std::vector<std::unique_ptr<unitState>> assign(std::vector<heldState> handed,
                                                   std::vector<monitorIdentity> monitors);
    // No file could be started: the states wait for a reload that can, their watches running.
    void keep(std::vector<heldState> handed);
    // Ends the watches of every state kept.
    void endAll();

private:
    std::mutex lock;
    // The states handed over while a collectWhile runs; null otherwise.
    std::vector<heldState>* collected = nullptr;
    // The monitors of the file that the running units were started from, in its order.
    std::vector<monitorIdentity> started;
    outageWatch waiting;
};
