#pragma once

#include "service/unitState.h"

#include <memory>

// A state that a unit handed over at its stop, and the place in its file of the monitor it
// watched for.
struct heldState {
    int place;
    std::unique_ptr<unitState> state;
};
