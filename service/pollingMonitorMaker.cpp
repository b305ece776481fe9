#include "service/pollingMonitorMaker.h"

namespace {

// Stands in until the polling monitor is merged: it cannot watch anything.
class unavailableMonitor : public dirMonitor {
public:
    bool watch(const std::string&, dirUpdateVisitor*, int*) override { return false; }
    void check(int) override {}
};

} // namespace

dirMonitor* makePollingMonitor() {
    return new unavailableMonitor;
}
