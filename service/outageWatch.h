#pragma once

#include "service/heldState.h"

#include <boost/function.hpp>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <wx/datetime.h>

// Looks after the watches of the states that a reload kept because no file could be loaded:
// once a second it takes what each watch saw, and notes in the state when audio arrived, so that
// the unit that takes over at a later reload counts the silence from the true arrival, not from
// the reload. Nothing is reported meanwhile.
class outageWatch {
public:
    typedef boost::function<wxDateTime()> clockFunction;

    explicit outageWatch(const clockFunction& clock);
    // Stops looking; the states kept end.
    ~outageWatch();
    outageWatch(const outageWatch&) = delete;
    outageWatch& operator=(const outageWatch&) = delete;

    // Looks after these too.
    void keep(std::vector<heldState> states);
    // Stops looking, and hands back every state kept.
    std::vector<heldState> release();

private:
    // How many changes one round takes from one watch at most, so that a flood in one directory
    // does not keep the others waiting.
    static constexpr int checksPerRound = 64;

    class arrivals;

    void look();
    void stopLooking();

    const clockFunction clock;
    std::vector<heldState> states;
    // One for each state, its watch's visitor while it is kept.
    std::vector<std::unique_ptr<arrivals>> visitors;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread looker;
};
