/*
 * Tests mailerBasic's text handling through storingMailer, whose fields hold what the setters
 * received: variable substitution into the subject and body, and setters that replace earlier
 * values.
 */
#include "mail/mailerBasic.h"

#include "tests/fixtures/storingMailer.h"

#include <gtest/gtest.h>

TEST(mailerBasic, substituteReplacesKnownVariablesAndKeepsTheRestOfAFailedText) {
    struct substitutionCase {
        const char* subject;
        const char* body;
        const char* expectedSubject;
        const char* expectedBody;
    };
    // Both $name and ${name} are accepted, and the subject and body are handled independently.
    // Within one text, substitution stops at the first unknown or malformed variable. What was
    // already replaced stays, and the rest is left exactly as written.
    const substitutionCase cases[] = {
        {"Silence in ${dir}", "$h went quiet", "Silence in /rec/studio2", "host7 went quiet"},
        // The subject's variable is unknown: it stays, and the body is still done.
        {"Silence in ${nope}", "in ${dir}", "Silence in ${nope}", "in /rec/studio2"},
        // The second variable is unknown: the first keeps its value.
        {"${dir} and ${nope} and ${dir}", "", "/rec/studio2 and ${nope} and ${dir}", ""},
        // Malformed: the text ends inside a variable.
        {"on $h ${dir", "$h", "on host7 ${dir", "host7"},
    };
    const std::map<std::string, std::string> variables = {{"dir", "/rec/studio2"}, {"h", "host7"}};
    for (const substitutionCase& c : cases) {
        storingMailer m;
        m.setMessage(c.subject, c.body);
        m.substitute(variables);
        EXPECT_EQ(m.subject, c.expectedSubject) << c.subject;
        EXPECT_EQ(m.body, c.expectedBody) << c.body;
    }
}

TEST(mailerBasic, settersReplaceWhatWasStoredBefore) {
    storingMailer m;
    m.setRecipient("first@example.com");
    m.setRecipient("second@example.com");
    EXPECT_EQ(m.recipient, "second@example.com");

    m.setAttachments({mailAttachment{"a", "b", "text/plain", ""}});
    // The same list passed back in must neither clear nor double the stored one.
    m.setAttachments(m.attachments);
    EXPECT_EQ(m.attachments.size(), 1u) << "assigning its own list changes nothing";
    // An empty list clears what was stored.
    m.setAttachments({});
    EXPECT_TRUE(m.attachments.empty());
}
