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
