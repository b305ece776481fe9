#include "support/sha256.h"

#include "support/hexText.h"

#include <gtest/gtest.h>
#include <string>

// The digests that FIPS 180-4's examples and every other implementation give (sha256sum), for
// messages whose padding falls on each side of a block's end: a change here would make the
// service refuse the mail library that its own build noted.
TEST(sha256, givesTheStandardDigestsHoweverTheMessageIsCut) {
    struct knownAnswer {
        std::string message;
        const char* digest;
    };
    const knownAnswer answers[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        // The length still fits the block, just not, a whole block, a block and less.
        {std::string(55, 'x'), "D5E285683CD4EFC02D021A5C62014694958901005D6F71E89E0989FAC77E4072"},
        {std::string(56, 'x'), "04C26261370EE7541549D16DEE320C723E3FD14671E66A099AFE0A377C16888E"},
        {std::string(64, 'x'), "7CE100971F64E7001E8FE5A51973ECDFE1CED42BEFE7EE8D5FD6219506B5393C"},
        {std::string(119, 'x'), "000B48D4EDF0FA7BEE3C6236ECD2785BAA5DB4EEB8BB54341B029E0D9FA5FB0C"},
        {std::string(1000000, 'a'),
         "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    for (const knownAnswer& a : answers) {
        for (std::size_t piece :
             {std::size_t(1), std::size_t(7), std::size_t(64), a.message.size()}) {
            SCOPED_TRACE(a.message.substr(0, 60) + " in pieces of " + std::to_string(piece));
            sha256 hash;
            for (std::size_t at = 0; at < a.message.size(); at += piece) {
                hash.add(a.message.data() + at, std::min(piece, a.message.size() - at));
            }
            EXPECT_EQ(hexEncode(hash.finish()), a.digest);
        }
    }
}
