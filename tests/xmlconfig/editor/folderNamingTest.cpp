// How a folder's path is shown: decoded as UTF-8 character by character, a tab, a line feed and a
// carriage return as marks of their own, and every byte of no character and every other control
// character as U+FFFD, each on its own where they stand side by side; and what the marks stand for.

#include "xmlconfig/editor/folderNaming.h"

#include <gtest/gtest.h>

TEST(folderNaming, aPathIsShownWithMarksAndOneReplacementPerBadByte) {
    struct shownCase {
        const char* what;
        std::string path;
        const char* shown; // UTF-8
    };
    const shownCase cases[] = {
        {"a tab after a lead byte cut short", "caf\xC3\tx", "caf\xEF\xBF\xBD\\tx"},
        {"a line feed cutting a three-byte form short", "\xE2\x82\n",
         "\xEF\xBF\xBD\xEF\xBF\xBD\\n"},
        {"a carriage return after a lead byte beyond U+10FFFF", "\xF5\x80\r",
         "\xEF\xBF\xBD\xEF\xBF\xBD\\r"},
        {"U+110000, which the C library decodes, before a tab", "\xF4\x90\x80\x80\t",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\\t"},
        {"a surrogate before a line feed", "\xED\xA0\x80\n",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\\n"},
        {"other control characters", "a\x01\x7F\tb", "a\xEF\xBF\xBD\xEF\xBF\xBD\\tb"},
        {"a four-byte character before a tab", "\xF0\x9F\x8E\x99\t", "\xF0\x9F\x8E\x99\\t"},
        {"every mark", "/srv/a\tb\nc\rd", "/srv/a\\tb\\nc\\rd"},
    };
    for (const shownCase& c : cases) {
        EXPECT_EQ(readablePath(c.path).utf8_string(), c.shown) << c.what;
    }
}

TEST(folderNaming, theMarksInAPathAreSaidInOneSentence) {
    const std::pair<std::string, const char*> cases[] = {
        {"/srv/plain", ""},
        {"/srv/caf\xC3", ""},
        {"/srv/a\tb", "In this folder's path, \\t stands for a tab."},
        {"/srv/a\rb\nc", "In this folder's path, \\n stands for a line feed and \\r stands for a "
                         "carriage return."},
        {"/srv/a\tb\nc\rd", "In this folder's path, \\t stands for a tab, \\n stands for a line "
                            "feed and \\r stands for a carriage return."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(markMeanings(c.first).utf8_string(), c.second) << c.first;
    }
}
