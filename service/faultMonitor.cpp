/*
 * Keeps its own ok flag and hands each update or reset to its reporters in the order they were
 * added. saved copies the flag and each reporter's state, and restore gives them to another
 * monitor.
 */
#include "service/faultMonitor.h"

faultMonitor::~faultMonitor() {
    for (faultReporter* reporter : reporters) {
        delete reporter;
    }
}

void faultMonitor::add(faultReporter* reporter) {
    reporters.push_back(reporter);
}

void faultMonitor::update(const wxDateTime* start, const wxDateTime& now, bool isOk) {
    ok = isOk;
    for (faultReporter* reporter : reporters) {
        reporter->update(start, now, isOk);
    }
}

void faultMonitor::reset() {
    ok = true;
    for (faultReporter* reporter : reporters) {
        reporter->reset();
    }
}

faultMonitor::state faultMonitor::saved() const {
    state s;
    s.ok = ok;
    for (const faultReporter* reporter : reporters) {
        s.reporters.push_back(reporter->saved());
    }
    return s;
}

void faultMonitor::restore(const state& s) {
    ok = s.ok;
    auto saved = s.reporters.begin();
    // Matches saved states to reporters by position and stops at the shorter list. Reporters past
    // the end keep their own memory, and extra saved states are ignored.
    for (auto reporter = reporters.begin();
         reporter != reporters.end() && saved != s.reporters.end(); ++reporter, ++saved) {
        (*reporter)->restore(*saved);
    }
}
