#pragma once

#include "service/faultReporter.h"

#include <list>

// Remembers whether the last observation of one kind (silence or writability) was ok and hands
// every observation to its reporters, in the order they were added.
class faultMonitor {
public:
    faultMonitor() : ok(true) {}
    virtual ~faultMonitor();
    faultMonitor(const faultMonitor&) = delete;
    faultMonitor& operator=(const faultMonitor&) = delete;

    // Takes ownership.
    void add(faultReporter* reporter);
    void update(const wxDateTime* start, const wxDateTime& now, bool isOk);
    void reset();
    bool isOk() const { return ok; }

private:
    bool ok;
    std::list<faultReporter*> reporters;
};
