/*
 * Checks splitRecipients: the text is cut at every semicolon and empty pieces are dropped. The
 * rest are kept untrimmed, so "a@x; b@y" gives " b@y" with its leading space.
 */
#include "mail/recipientList.h"

#include <gtest/gtest.h>

TEST(recipientList, cutAtSemicolonsWithoutEmptyPiecesOrTrimming) {
    struct splitCase {
        const char* text;
        std::list<std::string> recipients;
    };
    const splitCase cases[] = {
        {"", {}},
        {";", {}},
        {";;", {}},
        {"a@x", {"a@x"}},
        {"a@x;b@y", {"a@x", "b@y"}},
        {"a@x; b@y", {"a@x", " b@y"}},
        {"a@x;;b@y;", {"a@x", "b@y"}},
        {";a@x", {"a@x"}},
    };
    for (const splitCase& c : cases) {
        EXPECT_EQ(splitRecipients(c.text), c.recipients) << "text: '" << c.text << "'";
    }
}
