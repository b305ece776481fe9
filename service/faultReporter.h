#pragma once

#include <boost/function.hpp>
#include <wx/datetime.h>

// Decides when one channel (event log or e-mail) reports a fault: at its start, again after
// every period while it goes on, and at its end when a recovery notice is given.
class faultReporter {
public:
    typedef boost::function<void(bool repeat, const wxTimeSpan& duration)> faultNotice;
    typedef boost::function<void()> okNotice;

    // What the reporter remembers of the fault, so that a reporter that takes over (the unit of a
    // reloaded configuration) reports its end and repeats it in the same rhythm.
    struct state {
        bool lastOk = true;
        wxDateTime lastReport;
    };

    // A period below 1 minute means the fault is reported once.
    faultReporter(bool enabled, int period, const faultNotice& fault, const okNotice& ok);

    // start points at the moment from which the current state is counted; it is read now.
    void update(const wxDateTime* start, const wxDateTime& now, bool ok);
    // Back to ok without a notice: the next fault is a new one.
    void reset();
    state saved() const;
    void restore(const state& s);

private:
    void report(const wxDateTime* start, const wxDateTime& now, bool repeat);

    bool enabled;
    int period;
    bool lastOk;
    wxDateTime lastReport;
    faultNotice fault;
    okNotice ok;
};
