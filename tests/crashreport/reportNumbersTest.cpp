/*
 * Checks the text each formatter leaves in its `text` buffer: hex8 pads to at least eight
 * lowercase hex digits, hex adds no padding, and dec writes signed decimal.
 */
#include "crashreport/reportNumbers.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

TEST(reportNumbers, knownForms) {
    EXPECT_EQ(std::string(hex8(0).text), "00000000");
    EXPECT_EQ(std::string(hex8(0xc0000005).text), "c0000005");
    EXPECT_EQ(std::string(hex8(0x10).text), "00000010");
    EXPECT_EQ(std::string(hex8(0x7f3982ea3f14).text), "7f3982ea3f14") << "longer values whole";
    EXPECT_EQ(std::string(hex8(~std::uint64_t(0)).text), "ffffffffffffffff");
    EXPECT_EQ(std::string(hex(0).text), "0");
    EXPECT_EQ(std::string(hex(0x1a).text), "1a");
    EXPECT_EQ(std::string(dec(-1).text), "-1");
    EXPECT_EQ(std::string(dec(0).text), "0");
    EXPECT_EQ(std::string(dec(65535).text), "65535");
    // This is the most negative int64, whose magnitude no positive int64 holds, yet all its digits
    // must come out.
    EXPECT_EQ(std::string(dec(std::numeric_limits<std::int64_t>::min()).text),
              "-9223372036854775808");
}
