/*
 * Tests the daily time window and the weekday restriction against moments built with the local
 * zone set to Berlin. Each time case is a row of a windowCase table: checkWindows builds a fresh
 * qvTimeRestriction from the row's bounds and compares isAllowed with the expected answer,
 * labelling any failure with the row's text. The tables cover windows inside one day and across
 * midnight, inclusive bounds, equal bounds, out-of-range bounds, and both daylight-saving changes.
 * The weekday test builds each qvDayRestriction from seven flags and checks it the same way.
 */
#include "service/qvDayRestriction.h"
#include "service/qvTimeRestriction.h"
#include "tests/fixtures/localZone.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// One row: the window's opening and closing hour and minute, the moment to test, the expected
// answer and a label for the failure message.
struct windowCase {
    int fromHour, fromMinute, toHour, toMinute;
    wxDateTime moment;
    bool allowed;
    const char* what;
};

// Builds the restriction anew for each row, so no row depends on another.
void checkWindows(const windowCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const windowCase& c = cases[i];
        qvTimeRestriction window(c.fromHour, c.fromMinute, c.toHour, c.toMinute);
        EXPECT_EQ(window.isAllowed(c.moment), c.allowed) << c.what;
    }
}

} // namespace

// 2026-01-05 is a Monday; Berlin is one hour east of UTC in winter.
TEST(qvTimeRestriction, windowsInsideOneDayAndAcrossMidnight) {
    // Held for the whole test, so every local() moment and every isAllowed call below use the same
    // zone.
    localZone zone("Europe/Berlin");
    // The opening and the closing instant both count, and nothing after the closing minute's first
    // instant does: 17:00:00.001 is already refused.
    const windowCase cases[] = {
        {22, 0, 6, 0, local(2026, 1, 5, 23, 30), true, "across midnight, late evening"},
        {22, 0, 6, 0, local(2026, 1, 5, 5, 59, 59), true, "across midnight, early morning"},
        {22, 0, 6, 0, local(2026, 1, 5, 6, 0, 0, 1), false, "just after closing"},
        {22, 0, 6, 0, local(2026, 1, 5, 12, 0), false, "midday"},
        {8, 0, 17, 0, local(2026, 1, 5, 8, 0), true, "opening is inclusive"},
        {8, 0, 17, 0, local(2026, 1, 5, 17, 0), true, "closing is inclusive"},
        {8, 0, 17, 0, local(2026, 1, 5, 17, 0, 0, 1), false, "the closing minute is not included"},
        {8, 0, 17, 0, local(2026, 1, 5, 7, 59, 59, 999), false, "just before opening"},
        {0, 0, 0, 0, local(2026, 1, 5, 13, 17), true, "equal bounds allow the whole day"},
        {9, 30, 9, 30, local(2026, 1, 5, 3, 0), true, "equal bounds allow the whole day"},
        {8, 0, 17, 0, utc(2026, 1, 5, 7, 30), true, "the local clock counts: 08:30 in Berlin"},
        {8, 0, 17, 0, utc(2026, 1, 5, 16, 30), false, "the local clock counts: 17:30 in Berlin"},
    };
    checkWindows(cases, sizeof cases / sizeof cases[0]);
}

// Shows how the bounds are brought into the day: extra minutes carry into the hour, so 10:75 is
// 10*60+75 = 675 minutes, which is 11:15. A bound past the end of the day stops at 23:59, and a
// bound before it starts at 00:00.
TEST(qvTimeRestriction, boundsOutOfRangeAreBroughtIntoTheDay) {
    localZone zone("Europe/Berlin");
    const windowCase cases[] = {
        {22, 0, 24, 0, local(2026, 1, 5, 23, 59), true, "24:00 closes at 23:59"},
        {22, 0, 24, 0, local(2026, 1, 5, 23, 59, 0, 1), false, "24:00 closes at 23:59"},
        {-1, 0, 1, 0, local(2026, 1, 5, 0, 0), true, "a negative opening opens at midnight"},
        {-1, 0, 1, 0, local(2026, 1, 5, 1, 0, 0, 1), false, "a negative opening opens at midnight"},
        {10, 75, 12, 0, local(2026, 1, 5, 11, 14), false, "10:75 is 11:15"},
        {10, 75, 12, 0, local(2026, 1, 5, 11, 15), true, "10:75 is 11:15"},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, local(2026, 1, 5, 12, 0), false,
         "extreme values: 23:59 to 00:00"},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, local(2026, 1, 5, 0, 0), true,
         "extreme values: 23:59 to 00:00"},
    };
    checkWindows(cases, sizeof cases / sizeof cases[0]);
}

// In Berlin, 2026-03-29 02:00 is skipped (01:00 UTC) and 2026-10-25 02:00-03:00 is repeated.
TEST(qvTimeRestriction, daylightSavingChangesFollowTheWallClock) {
    // Both cases of each change are covered: a window that opens inside the skipped hour, and a
    // window that lies wholly inside the repeated hour and is matched on both passes.
    localZone zone("Europe/Berlin");
    const windowCase cases[] = {
        {2, 30, 5, 0, utc(2026, 3, 29, 0, 59, 59), false,
         "01:59:59 local, before the skipped hour"},
        {2, 30, 5, 0, utc(2026, 3, 29, 1, 0), true, "03:00 local: the clock is past the opening"},
        {8, 0, 17, 0, utc(2026, 3, 29, 6, 0), true, "08:00 summer time opens"},
        {8, 0, 17, 0, utc(2026, 3, 29, 5, 59, 59, 999), false, "07:59:59.999 summer time"},
        {2, 15, 2, 45, utc(2026, 10, 25, 0, 30), true, "02:30 on the first pass"},
        {2, 15, 2, 45, utc(2026, 10, 25, 0, 50), false, "02:50 on the first pass"},
        {2, 15, 2, 45, utc(2026, 10, 25, 1, 0), false, "02:00 on the second pass"},
        {2, 15, 2, 45, utc(2026, 10, 25, 1, 30), true, "02:30 on the second pass"},
    };
    checkWindows(cases, sizeof cases / sizeof cases[0]);
}

// Flag index 0 is Sunday and index 6 is Saturday, as the Saturday and Monday flags show.
TEST(qvDayRestriction, weekdayOfTheLocalMoment) {
    localZone zone("Europe/Berlin");
    const std::vector<bool> saturdayOnly = {false, false, false, false, false, false, true};
    const std::vector<bool> mondayOnly = {false, true, false, false, false, false, false};
    qvDayRestriction saturday(saturdayOnly), monday(mondayOnly), none(std::vector<bool>(7, false));
    EXPECT_TRUE(saturday.isAllowed(local(2026, 1, 3, 12, 0)));
    EXPECT_FALSE(saturday.isAllowed(local(2026, 1, 4, 12, 0)));
    EXPECT_TRUE(monday.isAllowed(local(2026, 1, 5, 23, 0)));
    EXPECT_FALSE(monday.isAllowed(local(2026, 1, 6, 2, 0))) << "the weekday is the moment's";
    // 23:30 UTC is 00:30 the next day in Berlin, one hour east, so the weekday follows the local
    // date.
    EXPECT_TRUE(monday.isAllowed(utc(2026, 1, 4, 23, 30))) << "Sunday in UTC, Monday in Berlin";
    // Seven days in a row, so an empty set of flags is checked on every weekday.
    for (int day = 3; day <= 9; ++day) {
        EXPECT_FALSE(none.isAllowed(local(2026, 1, day, 12, 0)));
    }
}
