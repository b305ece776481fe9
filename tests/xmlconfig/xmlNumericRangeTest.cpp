/*
 * Checks how xmlNumericRange reads interval constraints such as "[1;65535]". A bracket makes its
 * bound inclusive and a parenthesis exclusive, an empty side leaves that end open, and bound texts
 * read as decimal numbers, with unreadable ones reading as 0. Each row of the case table is
 * checked for which values lie inside and for the exact describe text. Other tests check that NaN
 * falls outside every row's range and that the public bound fields and flags are set.
 */
#include "xmlconfig/xmlNumericRange.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct rangeCase {
    const char* constraint;
    std::vector<double> inside;
    std::vector<double> outside;
    const char* description;
};

// An empty description means the constraint gave no bound at all, as with "1;10" without brackets
// and "", where every number is inside.
const rangeCase rangeCases[] = {
    {"[1;65535]", {1, 65535, 80}, {0, 65536}, "between 1 and 65535 (inclusive)"},
    {"(0;10]", {10, 0.5}, {0, 10.5}, "between 0 and 10 (including 10)"},
    {"[0;10)", {0, 9.9}, {10, -1}, "between 0 and 10 (including 0)"},
    {"(0;10)", {5}, {0, 10}, "between 0 and 10 (not inclusive)"},
    {"(0;", {0.5, 1e9}, {0, -1}, "greather than 0"},
    {"[0;", {0, 7}, {-0.5}, "greather than or equal to 0"},
    {";100)", {-5, 99.9}, {100}, "less than 100"},
    {";100]", {100, -1e9}, {100.5}, "less than or equal to 100"},
    // The upper text of "[5]" is "[5", no number, so the upper bound is 0 below the lower 5.
    {"[5]", {}, {5, 0, 2}, "between 5 and 0 (inclusive)"},
    {"[1;]", {}, {1, 0}, "between 1 and 0 (inclusive)"},
    {"1;10", {-1e12, 0, 1e12}, {}, ""},
    {"", {-3, 0, 3}, {}, ""},
    {"[ 2 ; 3.5 ]", {2, 3.5}, {1.9, 3.6}, "between 2 and 3.5 (inclusive)"},
    {"[x;y]", {0}, {1, -1}, "between 0 and 0 (inclusive)"},
    {"(1e400;", {}, {}, "greather than 0"},
    {"[0;1000000]", {1000000}, {1000001}, "between 0 and 1e+06 (inclusive)"},
    {"[0.5;1234567]", {0.5}, {0.4}, "between 0.5 and 1.23457e+06 (inclusive)"},
    // Bounds are decimal: hex, infinities and "nan" are no numbers, a hex text reads as its 0.
    {"[0x10;0x20]", {0}, {16, 1}, "between 0 and 0 (inclusive)"},
    {"(inf;", {1}, {0}, "greather than 0"},
    {";-infinity]", {0}, {1}, "less than or equal to 0"},
    {"[nan;5]", {0, 5}, {-1, 6}, "between 0 and 5 (inclusive)"},
    {"[ -.5e1 ; 1.e2x]", {-5, 100}, {-5.1, 100.1}, "between -5 and 100 (inclusive)"},
    {"[.;1e+]", {0, 1}, {-1, 2}, "between 0 and 1 (inclusive)"},
};

} // namespace

TEST(xmlNumericRange, everyIntervalFormContainsAndDescribesAsWritten) {
    for (const rangeCase& c : rangeCases) {
        SCOPED_TRACE(c.constraint);
        xmlNumericRange range(wxString::FromUTF8(c.constraint));
        for (double x : c.inside) {
            EXPECT_TRUE(range.contains(x)) << x;
        }
        for (double x : c.outside) {
            EXPECT_FALSE(range.contains(x)) << x;
        }
        // The description is compared as a whole string, including the empty ones.
        EXPECT_EQ(c.description, range.describe());
    }
}

// Rows with no bound at all must also reject NaN, so contains cannot simply return true when both
// ends are open.
TEST(xmlNumericRange, notANumberLiesInNoRange) {
    for (const rangeCase& c : rangeCases) {
        EXPECT_FALSE(xmlNumericRange(wxString::FromUTF8(c.constraint)).contains(std::nan("")))
            << c.constraint;
    }
}

TEST(xmlNumericRange, boundsAndFlagsOfOpenEnds) {
    // ";7]" has no lower side, so only the upper fields are meaningful.
    xmlNumericRange below(";7]");
    EXPECT_FALSE(below.hasLower);
    EXPECT_TRUE(below.hasUpper);
    EXPECT_TRUE(below.upperInclusive);
    EXPECT_EQ(7, below.upper);
    // "(-2.5;" has an exclusive lower bound and no upper side.
    xmlNumericRange above("(-2.5;");
    EXPECT_TRUE(above.hasLower);
    EXPECT_FALSE(above.lowerInclusive);
    EXPECT_FALSE(above.hasUpper);
    EXPECT_EQ(-2.5, above.lower);
}
