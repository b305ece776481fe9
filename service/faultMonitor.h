#pragma once

#include "service/faultReporter.h"

#include <list>
#include <vector>

// Remembers whether the last observation of one kind (silence or writability) was ok and hands
// every observation to its reporters, in the order they were added.
class faultMonitor {
public:
    // The monitor's and its reporters' memory of the fault, in the reporters' order.
    struct state {
        bool ok = true;
        std::vector<faultReporter::state> reporters;
    };

    faultMonitor() : ok(true) {}
    virtual ~faultMonitor();
    faultMonitor(const faultMonitor&) = delete;
    faultMonitor& operator=(const faultMonitor&) = delete;

    // Takes ownership.
    void add(faultReporter* reporter);
    void update(const wxDateTime* start, const wxDateTime& now, bool isOk);
    void reset();
    bool isOk() const { return ok; }
    state saved() const;
    // Each reporter takes the state of the reporter at its place; one without keeps its own.
    void restore(const state& s);

private:
    bool ok;
    std::list<faultReporter*> reporters;
};
