#include "support/utf8Text.h"

#include "tests/fixtures/utf8Sequences.h"

#include <gtest/gtest.h>

// Each sequence alone, between ASCII and at the very end of a text: a valid one is one character
// of its code point, an invalid one makes the whole text invalid wherever it stands, and a
// sequence cut short by the end of the bytes given is no character, although the bytes after it
// would complete it.
TEST(utf8Text, onlyTheFormsOfRfc3629AreUtf8) {
    for (const utf8Sequence& s : utf8Sequences()) {
        SCOPED_TRACE(s.name);
        const bool valid = s.code != 0;
        const std::string& bytes = s.bytes;
        const utf8Character first = firstUtf8Character(bytes.data(), bytes.data() + bytes.size());
        EXPECT_EQ(first.length, valid ? bytes.size() : 0u);
        if (valid) {
            EXPECT_EQ(first.code, s.code);
            EXPECT_EQ(firstUtf8Character(bytes.data(), bytes.data() + bytes.size() - 1).length, 0u)
                << "one byte short";
        }
        EXPECT_EQ(isUtf8(bytes), valid);
        EXPECT_EQ(isUtf8("ch " + bytes + " name"), valid);
        EXPECT_EQ(isUtf8("ch " + bytes), valid);
    }
}

TEST(utf8Text, anEmptyTextIsUtf8AndHoldsNoCharacter) {
    const std::string empty;
    EXPECT_TRUE(isUtf8(empty));
    EXPECT_EQ(firstUtf8Character(empty.data(), empty.data()).length, 0u);
}
