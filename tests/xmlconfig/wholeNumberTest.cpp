/*
 * Runs readWholeInt32 over a table of texts, checking both its result and the value it leaves:
 * leading blanks and a sign are accepted, then only decimal digits within the 32-bit signed range.
 */
#include "xmlconfig/wholeNumber.h"

#include <gtest/gtest.h>

namespace {

struct wholeCase {
    const char* text;
    bool read;
    long value;
};

const wholeCase wholeCases[] = {
    {"25", true, 25},
    {" \t+7", true, 7},
    {"-12", true, -12},
    {"2147483647", true, 2147483647L},
    {"-2147483648", true, -2147483648L},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999999999999", false, 0},
    {"", false, 0},
    {" ", false, 0},
    {"-", false, 0},
    {"12 ", false, 0},
    {"12a", false, 0},
    {"0x10", false, 0},
    {"1e3", false, 0},
    {"3.0", false, 0},
};

TEST(wholeNumberTest, readsOnlyAWholeDecimalNumberOfTheThirtyTwoBitRange) {
    for (const wholeCase& c : wholeCases) {
        // Seeded with -1, so a refused read is seen to leave the value untouched.
        long value = -1;
        EXPECT_EQ(c.read, readWholeInt32(wxString::FromUTF8(c.text), value))
            << '"' << c.text << '"';
        EXPECT_EQ(c.read ? c.value : -1, value) << '"' << c.text << '"';
    }
}

} // namespace
