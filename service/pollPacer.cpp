#include "service/pollPacer.h"

#include <wx/utils.h>

namespace {

class sleepingPacer final : public pollPacer {
public:
    void betweenRounds() override { wxMilliSleep(1000); }
};

// Trivially destructible: never torn down, even while a detached helper still sleeps at exit.
sleepingPacer second;

} // namespace

pollPacer& secondPollPacer() {
    return second;
}
