// The mail settings page: its checks in their order, the mailer it fills, and the attributes it
// writes.

#include "tests/fixtures/storingMailer.h"
#include "wizard/qvConfigWizardApp.h"
#include "wizardTesting.h"

#include <wx/utils.h>
#include <wx/xml/xml.h>

namespace {

// A fresh scratch root and wizard driver for each test; since members are built in declaration
// order, root exists before the wizard is made and is destroyed after it.
class mailPage : public testing::Test {
protected:
    // Moves the wizard from the greeting to the mail settings page, so every test starts on that
    // page.
    mailPage() { w.next(); }

    // The sender and recipient default to valid addresses, so a test that varies only the server
    // reaches the port and host checks without tripping the later ones.
    void enter(const wxString& server, const wxString& sender = "qv@example.org",
               const wxString& recipient = "ops@example.org") {
        w.mail().serverText->SetValue(server);
        w.mail().senderText->SetValue(sender);
        w.mail().recipientText->SetValue(recipient);
    }

    // The root attributes the page writes, as name="value" in order.
    std::string written() {
        // A bare root element with no attributes, so the string built below holds only what
        // writeConfiguration adds.
        wxXmlNode root(wxXML_ELEMENT_NODE, "qv-config");
        w.mail().writeConfiguration(&root);
        std::string text;
        // Joins attributes with one space and no leading space: two attributes a=1 and b=2 become
        // a="1" b="2".
        for (wxXmlAttribute* a = root.GetAttributes(); a; a = a->GetNext()) {
            text += (text.empty() ? "" : " ") + a->GetName().utf8_string() + "=\"" +
                    a->GetValue().utf8_string() + "\"";
        }
        return text;
    }

    scratchRoot root;
    wizardDriver w;
};

} // namespace

TEST_F(mailPage, startsWithTheHostNameAsSystemIdAndHidesThePassword) {
    // The system id is prefilled with the machine's host name, while the server and recipient
    // start empty.
    EXPECT_EQ(w.mail().sysidText->GetValue(), wxGetHostName());
    EXPECT_TRUE(w.mail().recipientText->IsEmpty());
    EXPECT_TRUE(w.mail().serverText->IsEmpty());
    EXPECT_TRUE(w.mail().passwordText->HasFlag(wxTE_PASSWORD));
    EXPECT_FALSE(w.mail().usernameText->HasFlag(wxTE_PASSWORD));
}

// Next runs the checks in order (port, host, sender, recipient); the first that fails is the only
// box, and the wizard stays on the page with every entry as typed.
TEST_F(mailPage, nextChecksPortHostSenderAndRecipientInThatOrder) {
    struct entryCase {
        const char* server;
        const char* sender;
        const char* recipient;
        const char* message; // nullptr: the page lets the wizard move on
    };
    const entryCase cases[] = {
        {"mail.example.org", "qv@example.org", "ops@example.org", nullptr},
        {"mail.example.org:587", "qv@example.org", "ops@example.org", nullptr},
        {"mail.example.org:65534", "qv@example.org", "ops@example.org", nullptr},
        {"mail.example.org:+0025", "qv@example.org", "ops@example.org", nullptr},
        {"mail.example.org", " ", " ", nullptr},
        {"mail.example.org:65535", "qv@example.org", "ops@example.org",
         "The port 65535 is invalid."},
        {"mail.example.org:0", "qv@example.org", "ops@example.org", "The port 0 is invalid."},
        {"mail.example.org:25x", "qv@example.org", "ops@example.org", "The port 25x is invalid."},
        {"mail.example.org: 25 ", "qv@example.org", "ops@example.org", "The port  25  is invalid."},
        {"mail.example.org:", "qv@example.org", "ops@example.org", "The port  is invalid."},
        {"mail.example.org:b:c", "qv@example.org", "ops@example.org", "The port b:c is invalid."},
        {"mail.example.org:4294967321", "qv@example.org", "ops@example.org",
         "The port 4294967321 is invalid."},
        {":25", "qv@example.org", "ops@example.org", "The server name can't be empty."},
        {"", "", "ops@example.org", "The server name can't be empty."},
        {"mail.example.org:99999", "", "", "The port 99999 is invalid."},
        {"mail.example.org", "", "ops@example.org", "The sender address can't be empty."},
        {"mail.example.org", "qv@example.org", "", "The recipient address can't be empty."},
    };
    // Each case types all three entries afresh, so no case depends on what the one before left.
    for (const entryCase& c : cases) {
        SCOPED_TRACE(c.server);
        enter(c.server, c.sender, c.recipient);
        if (c.message == nullptr) {
            // A case that passes moves on to the directories page and comes back, so the next case
            // again starts on the mail page.
            w.next();
            ASSERT_EQ(w.current(), &w.dirs());
            w.back();
            continue;
        }
        // The port text is echoed exactly as typed, so ": 25 " yields a message with two spaces
        // around 25. The case ":25" shows the host check comes after a valid port, and
        // "mail.example.org:99999" with empty addresses shows the port check comes before the
        // address checks.
        wxTEST_DIALOG(w.next(), expectBox("Error", c.message));
        EXPECT_EQ(w.current(), &w.mail());
        // After a refused Next, the entries stay as the user typed them.
        EXPECT_EQ(w.mail().serverText->GetValue(), c.server);
        EXPECT_EQ(w.mail().senderText->GetValue(), c.sender);
    }
}

// Each corrected entry lets Next reach the following check, until all pass and the directories
// page is shown.
TEST_F(mailPage, aFixedEntryLetsTheNextCheckSpeak) {
    enter("", "", "ops@example.org");
    wxTEST_DIALOG(w.next(), expectBox("Error", "The server name can't be empty."));
    w.mail().serverText->SetValue("mail.example.org");
    wxTEST_DIALOG(w.next(), expectBox("Error", "The sender address can't be empty."));
    w.mail().senderText->SetValue("qv@example.org");
    w.next();
    EXPECT_EQ(w.current(), &w.dirs());
}

// The port is written only when one was typed, in plain decimal; everything else as typed.
TEST_F(mailPage, writesTheRootAttributesInOrderAsTyped) {
    struct writeCase {
        const char* server;
        const char* sysid;
        const char* recipient;
        const char* expected;
    };
    // The expected strings fix the attribute order: sysid, server, port, username, password,
    // sender and recipient. The port is left out when none was typed, "+0025" is written as 25,
    // and spaces around the system id and recipient are kept.
    const writeCase cases[] = {
        {"mail.example.org", "studio", "ops@example.org",
         "sysid=\"studio\" server=\"mail.example.org\" username=\"rec\" password=\"pw\" "
         "sender=\"qv@example.org\" recipient=\"ops@example.org\""},
        {"mail.example.org:587", "", "a@example.org;b@example.org",
         "sysid=\"\" server=\"mail.example.org\" port=\"587\" username=\"rec\" password=\"pw\" "
         "sender=\"qv@example.org\" recipient=\"a@example.org;b@example.org\""},
        {"mail.example.org:+0025", " s ", " ops@example.org ",
         "sysid=\" s \" server=\"mail.example.org\" port=\"25\" username=\"rec\" password=\"pw\" "
         "sender=\"qv@example.org\" recipient=\" ops@example.org \""},
    };
    for (const writeCase& c : cases) {
        SCOPED_TRACE(c.server);
        enter(c.server, "qv@example.org", c.recipient);
        w.mail().sysidText->SetValue(c.sysid);
        w.mail().usernameText->SetValue("rec");
        w.mail().passwordText->SetValue("pw");
        // The whole attribute string is compared, so an extra, missing or reordered attribute
        // fails the case.
        EXPECT_EQ(written(), c.expected);
    }
}

// The test mailer gets the host, the port (25 when none was typed), the login, the sender, the
// whole recipient text as one address, and the application as its error logger.
TEST_F(mailPage, fillsTheMailerWithTheEntries) {
    struct mailerCase {
        const char* server;
        const char* host;
        int port;
    };
    // A server without a port gives the mailer port 25, and "+0025" parses to the same value.
    const mailerCase cases[] = {{"mail.example.org", "mail.example.org", 25},
                                {"10.0.0.7:587", "10.0.0.7", 587},
                                {"mail.example.org:+0025", "mail.example.org", 25}};
    for (const mailerCase& c : cases) {
        SCOPED_TRACE(c.server);
        enter(c.server, "qv@example.org", "a@example.org;b@example.org");
        w.mail().usernameText->SetValue("rec");
        w.mail().passwordText->SetValue("s3cret");
        // Records what configureMailer sets, so each field can be checked without sending mail.
        storingMailer m;
        w.mail().configureMailer(&m);
        EXPECT_EQ(m.server, c.host);
        EXPECT_EQ(m.port, c.port);
        EXPECT_EQ(m.username, "rec");
        EXPECT_EQ(m.password, "s3cret");
        EXPECT_EQ(m.sender, "qv@example.org");
        // The recipient text with its semicolon reaches the mailer unsplit.
        EXPECT_EQ(m.recipient, "a@example.org;b@example.org");
        // The error logger must be the application object itself, compared as the mailErrorLogger
        // base pointer.
        EXPECT_EQ(m.errorLogger, static_cast<mailErrorLogger*>(&wxGetApp()));
    }
}
