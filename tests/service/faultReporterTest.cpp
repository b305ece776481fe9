/*
 * Checks how a fault monitor passes the observations of one state to its reporters: each enabled
 * reporter gives a fault notice when the state turns bad, repeats spaced by its period in minutes,
 * and one ok notice when it turns good again. The tests feed the monitor timed observations
 * through update, with the address of the state's start time, then compare the texts the recorder
 * collected. Reporters with a period of zero or less only give the first notice, and disabled ones
 * give none.
 */
#include "service/faultMonitor.h"
#include "tests/fixtures/localZone.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records the notices of the reporters as texts: "fault" or "repeat" with the duration in
// minutes, "ok", each prefixed with the reporter's name.
class recorder {
public:
    // The callbacks capture this, so the recorder must outlive the monitor's use of them; each
    // test declares it before the monitor, so it is destroyed after it.
    faultReporter* reporter(const std::string& name, bool enabled, int period) {
        return new faultReporter(
            enabled, period,
            [this, name](bool repeat, const wxTimeSpan& duration) {
                // GetMinutes gives whole minutes since the start, so a duration of 31.5 minutes is
                // written as 31.
                notices.push_back(name + (repeat ? " repeat " : " fault ") +
                                  std::to_string(duration.GetMinutes()));
            },
            [this, name] { notices.push_back(name + " ok"); });
    }
    std::vector<std::string> notices;
};

const wxDateTime origin = utc(2026, 1, 5, 12, 0);

wxDateTime at(double minutes) {
    // The product is truncated to whole milliseconds, so at(31.5) lies 1890000 ms after origin.
    return origin + wxTimeSpan::Milliseconds(wxLongLong(minutes * 60000));
}

struct observation {
    double minute;
    bool ok;
};

// Feeds observations whose state started at minute 0.
std::vector<std::string> observe(faultMonitor& monitor, recorder& r,
                                 std::initializer_list<observation> list) {
    // All observations of one call share this start, so every reported duration counts from minute
    // 0.
    wxDateTime start = origin;
    for (const observation& o : list) {
        monitor.update(&start, at(o.minute), o.ok);
    }
    return r.notices;
}

typedef std::vector<std::string> texts;

} // namespace

TEST(faultReporter, repeatsFollowThePeriodFromTheLastReport) {
    recorder r;
    faultMonitor monitor;
    monitor.add(r.reporter("once", true, 0));
    monitor.add(r.reporter("negative", true, -5));
    monitor.add(r.reporter("every30", true, 30));
    // At 31.5 every30 stays silent, as only half a minute has passed since its repeat at 31.
    EXPECT_EQ(
        observe(monitor, r, {{1, false}, {20, false}, {31, false}, {31.5, false}, {62, false}}),
        (texts{"once fault 1", "negative fault 1", "every30 fault 1", "every30 repeat 31",
               "every30 repeat 62"}));
    EXPECT_FALSE(monitor.isOk());
}

TEST(faultReporter, periodBoundaryIsStrict) {
    recorder r;
    faultMonitor monitor;
    monitor.add(r.reporter("p1", true, 1));
    wxDateTime start = origin;
    monitor.update(&start, at(10), false);
    monitor.update(&start, at(11), false); // exactly 60000 ms later: not yet
    monitor.update(&start, at(11) + wxTimeSpan::Milliseconds(1), false);
    EXPECT_EQ(r.notices, (texts{"p1 fault 10", "p1 repeat 11"}));
}

TEST(faultReporter, recoveryOnlyFromEnabledReportersAndOncePerFault) {
    recorder r;
    faultMonitor monitor;
    monitor.add(r.reporter("log", false, 0));
    monitor.add(r.reporter("mail", true, 0));
    // The ok at 0.5 gives nothing because no fault was reported yet, and the ok at 7 gives nothing
    // because the fault had already ended.
    EXPECT_EQ(observe(monitor, r, {{0.5, true}, {5, false}, {6, true}, {7, true}}),
              (texts{"mail fault 5", "mail ok"}));
    EXPECT_TRUE(monitor.isOk());
}

TEST(faultReporter, disabledReporterKeepsItsTimingWithoutNotices) {
    recorder r;
    faultMonitor monitor;
    monitor.add(r.reporter("off", false, 10));
    observe(monitor, r, {{1, false}, {12, false}, {13, true}});
    EXPECT_TRUE(r.notices.empty());
}

TEST(faultReporter, resetEndsAFaultSilentlyAndTheNextOneIsNew) {
    recorder r;
    faultMonitor monitor;
    monitor.add(r.reporter("mail", true, 30));
    wxDateTime start = origin;
    monitor.update(&start, at(5), false);
    // reset gives no ok notice, and the fault at 6 is reported as a new one though the 30 minute
    // period has not passed.
    monitor.reset();
    EXPECT_TRUE(monitor.isOk());
    monitor.update(&start, at(6), false);
    monitor.update(&start, at(7), true);
    EXPECT_EQ(r.notices, (texts{"mail fault 5", "mail fault 6", "mail ok"}));
}

TEST(faultReporter, durationIsReadFromTheStartAtTheMomentOfTheCall) {
    recorder r;
    faultMonitor monitor;
    monitor.add(r.reporter("log", true, 1));
    wxDateTime start = origin;
    monitor.update(&start, at(10), false);
    start = at(8); // the unit moves its field on after the call
    // The repeat reads 20 minus the moved start of 8, that is 12.
    monitor.update(&start, at(20), false);
    EXPECT_EQ(r.notices, (texts{"log fault 10", "log repeat 12"}));
}
