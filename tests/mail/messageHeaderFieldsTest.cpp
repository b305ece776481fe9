/*
 * Tests the header helpers on their own. messageDate formats an instant in the process's local
 * zone, which localZone sets for each case. newMessageId builds unique ids from the sender's
 * domain. foldedField writes a field folded into CRLF-separated lines.
 */
#include "mail/messageHeaderFields.h"

#include "tests/fixtures/localZone.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <set>

TEST(messageDate, givesLocalTimeWithItsOffsetInEnglish) {
    struct dateCase {
        const char* zone;
        const char* expected;
    };
    // 2024-03-05 14:07:09 UTC.
    const std::time_t instant = 1709647629;
    // The zones use POSIX TZ syntax, where the sign is the reverse of the printed offset. CET-1 is
    // one hour east, so 14:07:09 UTC prints 15:07:09 +0100. XYZ-11 crosses midnight into Wednesday
    // the 6th.
    const dateCase cases[] = {
        {"UTC0", "Tue, 05 Mar 2024 14:07:09 +0000"},
        {"CET-1", "Tue, 05 Mar 2024 15:07:09 +0100"},
        {"EST5", "Tue, 05 Mar 2024 09:07:09 -0500"},
        {"IST-5:30", "Tue, 05 Mar 2024 19:37:09 +0530"},
        {"NST3:30", "Tue, 05 Mar 2024 10:37:09 -0330"},
        {"XYZ-11", "Wed, 06 Mar 2024 01:07:09 +1100"},
    };
    for (const dateCase& c : cases) {
        localZone zone(c.zone);
        EXPECT_EQ(messageDate(instant), c.expected) << c.zone;
    }
}

TEST(newMessageId, isUniqueAndTakesTheSendersPlainDomain) {
    struct domainCase {
        const char* sender;
        const char* domain;
    };
    // A domain is taken only from a plain user@domain address, bare or in angle brackets. No
    // at-sign, an empty sender, or a domain with a space or stray bracket falls back to localhost.
    const domainCase cases[] = {
        {"quorvel@studio.example.org", "@studio.example.org>"},
        {"Quorvel <quorvel@example.com>", "@example.com>"},
        {"no address", "@localhost>"},
        {"odd@exa mple>", "@localhost>"},
        {"", "@localhost>"},
    };
    std::set<std::string> seen;
    for (const domainCase& c : cases) {
        std::string id = newMessageId(c.sender);
        EXPECT_EQ(id.front(), '<') << c.sender;
        // Everything from the at-sign on must match, including the closing bracket.
        EXPECT_EQ(id.substr(id.find('@')), c.domain) << c.sender;
        // insert reports false for a value already present, so all five ids must differ.
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

TEST(foldedField, longFieldsFoldBeforeASpaceAndUnfoldToTheSameText) {
    const std::string longDirectory(90, 'd');
    struct foldCase {
        std::string value;
        int lines;
    };
    // A value with no spaces cannot be folded, so even 180 characters stay on one line. The runs
    // of spaces in the last case must survive folding unchanged.
    const foldCase cases[] = {
        {"short", 1},
        {"No audio is being received in /srv/recordings/studio-2/2026/incoming/today (still).", 2},
        {"Studio: No audio is being received in /" + longDirectory + " (still) (not writable!).",
         3},
        {longDirectory + longDirectory, 1},
        {"x  " + std::string(80, 'y') + "   z", 3},
    };
    for (const foldCase& c : cases) {
        std::string field = foldedField("Subject", c.value);
        ASSERT_GE(field.size(), 2u);
        EXPECT_EQ(field.substr(field.size() - 2), "\r\n");
        std::string unfolded;
        int lines = 0;
        std::string::size_type start = 0;
        // Removing each CRLF must restore "Subject: " plus the value exactly. This shows a fold
        // only inserts a CRLF before existing whitespace and never adds or drops characters.
        for (std::string::size_type end; (end = field.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            std::string line = field.substr(start, end - start);
            EXPECT_TRUE(lines == 0 || line[0] == ' ' || line[0] == '\t')
                << "a continuation starts with a space";
            unfolded += line;
            ++lines;
        }
        EXPECT_EQ(unfolded, "Subject: " + c.value);
        EXPECT_EQ(lines, c.lines) << c.value;
    }
}
