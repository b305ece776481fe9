#include "service/noticeTexts.h"

#include "tests/fixtures/localZone.h"

#include <gtest/gtest.h>

TEST(noticeTexts, durationsDropSecondsAndPadHours) {
    struct durationCase {
        wxTimeSpan duration;
        const char* text;
    };
    const durationCase cases[] = {
        {wxTimeSpan(0), "00 hours 00 minutes"},
        {wxTimeSpan(1, 5, 59, 999), "01 hours 05 minutes"},
        {wxTimeSpan(1, 15), "01 hours 15 minutes"},
        {wxTimeSpan(0, 59, 59), "00 hours 59 minutes"},
        {wxTimeSpan(100, 0), "100 hours 00 minutes"},
        {wxTimeSpan(0, 61 * 60), "61 hours 00 minutes"},
    };
    for (const durationCase& c : cases) {
        EXPECT_EQ(formatDuration(c.duration), c.text);
    }
}

// The offset is the one in effect at that moment, daylight saving included, so that a mail
// reader that converts the time gets the instant right.
TEST(noticeTexts, timestampUsesLocalTimeAndTheOffsetInEffectThen) {
    struct zoneCase {
        const char* zone;
        wxDateTime moment;
        const char* text;
    };
    const zoneCase cases[] = {
        {"Europe/Berlin", utc(2022, 3, 22, 13, 5), "14:05 +0100 Tue, 22 Mar 2022"},
        {"Europe/Berlin", utc(2022, 7, 1, 6, 7), "08:07 +0200 Fri, 01 Jul 2022"},
        {"Europe/Berlin", utc(2026, 7, 15, 12, 0), "14:00 +0200 Wed, 15 Jul 2026"},
        // The last minute of summer time and the first of winter time, the same wall clock.
        {"Europe/Berlin", utc(2026, 10, 25, 0, 59), "02:59 +0200 Sun, 25 Oct 2026"},
        {"Europe/Berlin", utc(2026, 10, 25, 1, 0), "02:00 +0100 Sun, 25 Oct 2026"},
        {"America/New_York", utc(2026, 1, 5, 3, 30), "22:30 -0500 Sun, 04 Jan 2026"},
        {"America/New_York", utc(2026, 6, 5, 3, 30), "23:30 -0400 Thu, 04 Jun 2026"},
        {"Asia/Kolkata", utc(2026, 12, 13, 0, 0), "05:30 +0530 Sun, 13 Dec 2026"},
        {"UTC", utc(2026, 12, 13, 23, 59, 59), "23:59 +0000 Sun, 13 Dec 2026"},
    };
    for (const zoneCase& c : cases) {
        localZone zone(c.zone);
        EXPECT_EQ(formatTimestamp(c.moment), c.text) << c.zone;
    }
}
