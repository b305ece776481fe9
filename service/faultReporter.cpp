/*
 * Uses the ok flag of the previous update and the time of the last report to choose what to send.
 * A fault notice goes out when ok turns false, repeats while it stays false, and an ok notice goes
 * out when ok returns.
 */
#include "service/faultReporter.h"

faultReporter::faultReporter(bool e, int p, const faultNotice& f, const okNotice& o)
    : enabled(e), period(p), lastOk(true), fault(f), ok(o) {}

void faultReporter::update(const wxDateTime* start, const wxDateTime& now, bool isOk) {
    if (isOk) {
        if (!lastOk && enabled) {
            ok();
        }
    } else if (lastOk) {
        report(start, now, false);
    } else if (period >= 1 && (now - lastReport).GetMilliseconds() > wxLongLong(period) * 60000) {
        report(start, now, true);
    }
    lastOk = isOk;
}

void faultReporter::reset() {
    lastOk = true;
}

faultReporter::state faultReporter::saved() const {
    return state{lastOk, lastReport};
}

void faultReporter::restore(const state& s) {
    lastOk = s.lastOk;
    lastReport = s.lastReport;
}

void faultReporter::report(const wxDateTime* start, const wxDateTime& now, bool repeat) {
    if (enabled) {
        fault(repeat, now - *start);
    }
    // Also while disabled, so that enabling never changes when the repeats fall.
    lastReport = now;
}
