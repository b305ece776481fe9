#include "service/pollPacer.h"

namespace {

class sleepingPacer final : public pollPacer {
public:
    void betweenRounds(const waitFunction& wait) override { wait(std::chrono::seconds(1)); }
};

// Trivially destructible: never torn down, even while a detached helper still sleeps at exit.
sleepingPacer second;

} // namespace

pollPacer& secondPollPacer() {
    return second;
}
