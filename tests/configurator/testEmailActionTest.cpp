// The editor program's test e-mail action against the real SMTP test server: one message and one
// "Test passed" box per recipient, one "Mail error" box per failed address, the port as the
// element gives it, and a login only over verified STARTTLS.

#include "configuratorTesting.h"
#include "mail/transferLimits.h"
#include "support/passwordTransform.h"
#include "tests/fixtures/portProbe.h"
#include "tests/fixtures/progressDialogs.h"
#include "tests/fixtures/scopedEnvironment.h"
#include "tests/fixtures/smtpTestServer.h"
#include "tests/fixtures/testEmailMessage.h"
#include "tests/fixtures/testMailers.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <wx/xml/xml.h>

namespace {

expectBox passed(const std::string& address) {
    return expectBox("Test passed", "The mail sending system indicates the message to " +
                                        wxString::FromUTF8(address) +
                                        " has been sent. Please check your inbox.");
}

expectBox mailError(const std::string& url, CURLcode code) {
    return expectBox("Mail error", transferFailure(url, code));
}

// An element on whose panel the action button stands, with the attributes given.
class mailElement {
public:
    explicit mailElement(const std::vector<std::pair<const char*, std::string>>& attributes)
        : node(wxXML_ELEMENT_NODE, "qv-config"), definition(wxXML_ELEMENT_NODE, "node") {
        for (const auto& a : attributes) {
            node.AddAttribute(a.first, wxString::FromUTF8(a.second));
        }
    }
    // What pressing the button with that action name does.
    void press(const std::string& action = "test_email") {
        wxGetApp().actionHandler(actionData{action, &node, &definition});
    }

private:
    wxXmlNode node;
    wxXmlNode definition;
};

std::vector<std::pair<const char*, std::string>> settingsFor(const smtpTestServer& server,
                                                             const std::string& recipient) {
    return {{"recipient", recipient},
            {"sender", "qv@example.org"},
            {"server", smtpTestServer::host()},
            {"port", std::to_string(server.port())}};
}

std::vector<std::string> recipientsOf(const smtpTestServer& server) {
    std::vector<std::string> recipients;
    for (const receivedMessage& m : server.messages()) {
        recipients.insert(recipients.end(), m.recipients.begin(), m.recipients.end());
    }
    return recipients;
}

} // namespace

// Every address of the list gets a message of its own, then its own box; empty pieces between
// and after the separators are no addresses, and spaces stay part of an address.
TEST(testEmailAction, sendsOneMessageAndShowsOneBoxPerRecipient) {
    struct listCase {
        const char* recipient;
        std::vector<std::string> addresses;
    };
    const listCase cases[] = {
        {"a@example.org;b@example.org", {"a@example.org", "b@example.org"}},
        {"a@example.org;;b@example.org", {"a@example.org", "b@example.org"}},
        {"a@example.org;b@example.org;", {"a@example.org", "b@example.org"}},
        {";a@example.org; b@example.org ", {"a@example.org", " b@example.org "}},
    };
    for (const listCase& c : cases) {
        SCOPED_TRACE(c.recipient);
        smtpTestServer server;
        mailElement element(settingsFor(server, c.recipient));
        wxTEST_DIALOG(element.press(), passed(c.addresses[0]), passed(c.addresses[1]));
        ASSERT_EQ(server.messages().size(), 2u);
        std::vector<std::string> trimmed;
        for (const std::string& address : c.addresses) {
            trimmed.push_back(
                address.substr(address.find_first_not_of(' '),
                               address.find_last_not_of(' ') - address.find_first_not_of(' ') + 1));
        }
        EXPECT_EQ(recipientsOf(server), trimmed);
    }
}

TEST(testEmailAction, sendsTheTestEmailFromTheSender) {
    smtpTestServer server;
    mailElement element(settingsFor(server, "ops@example.org"));
    wxTEST_DIALOG(element.press(), passed("ops@example.org"));
    ASSERT_EQ(server.messages().size(), 1u);
    receivedMessage sent = server.messages().front();
    EXPECT_EQ(sent.mailFrom, "qv@example.org");
    EXPECT_EQ(sent.login, "");
    expectTestEmail(sent);
}

// One attempt per address: a failure shows its "Mail error" box and the next address is tried.
TEST(testEmailAction, aFailedAddressShowsOneMailErrorAndTheNextIsTried) {
    smtpTestServerOptions refuseFirst;
    refuseFirst.refuseConnections = 1;
    smtpTestServer server(refuseFirst);
    mailElement element(settingsFor(server, "a@example.org;b@example.org"));
    wxTEST_DIALOG(element.press(), mailError(urlOf(server), CURLE_WEIRD_SERVER_REPLY),
                  passed("b@example.org"));
    EXPECT_EQ(recipientsOf(server), std::vector<std::string>{"b@example.org"});

    server.stop();
    wxTEST_DIALOG(element.press(), mailError(urlOf(server), CURLE_COULDNT_CONNECT),
                  mailError(urlOf(server), CURLE_COULDNT_CONNECT));
}

// A recipient that the server refuses is named in its box, with the server's answer.
TEST(testEmailAction, aRefusedRecipientIsNamedInItsMailErrorBox) {
    smtpTestServerOptions options;
    options.refusedRecipients = {"gone@example.org"};
    smtpTestServer server(options);
    mailElement element(settingsFor(server, "gone@example.org;b@example.org"));
    wxTEST_DIALOG(
        element.press(),
        expectBox("Mail error", refusedRecipientFailure(urlOf(server), "gone@example.org")),
        passed("b@example.org"));
    EXPECT_EQ(recipientsOf(server), std::vector<std::string>{"b@example.org"});
}

// A server that never answers holds the test while a progress dialog names the address; Cancel
// ends the test at once instead of after the transfer's 30-second bound, shows no box, and the
// addresses after it are not tried.
TEST(testEmailAction, aTestHeldByASilentServerCanBeCancelled) {
    smtpTestServerOptions options;
    options.silent = smtpTestServerOptions::silentAtGreeting;
    smtpTestServer server(options);
    mailElement element(settingsFor(server, "a@example.org;b@example.org"));
    std::string shownMessage;
    std::chrono::steady_clock::time_point cancelledAt;
    guiTest::whenReady held(
        [&] { return server.count("connect") == 1 && guiTest::shownProgressDialog(); },
        [&] {
            shownMessage = guiTest::shownProgressDialog()->GetMessage().utf8_string();
            cancelledAt = std::chrono::steady_clock::now();
            guiTest::cancelProgress();
        });
    element.press();
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(shownMessage, "Sending a test e-mail to a@example.org");
    ASSERT_NE(cancelledAt, std::chrono::steady_clock::time_point()) << "Cancel was never pressed";
    // Well within the transfer's own bound, with room for a busy machine.
    EXPECT_LT(ended - cancelledAt, std::chrono::seconds(defaultTransferLimits.connectSeconds) / 2);
    EXPECT_EQ(guiTest::shownProgressDialog(), nullptr);
    server.stop();
    EXPECT_EQ(server.count("connect"), 1) << "the second address is not tried";
}

// The port is the number the attribute's text begins with: letters give port 0, and without the
// attribute the port is 25.
TEST(testEmailAction, thePortIsReadAsTheElementGivesIt) {
    mailElement letters(
        {{"recipient", "ops@example.org"}, {"server", "127.0.0.1"}, {"port", "smtp"}});
    wxTEST_DIALOG(letters.press(), mailError("smtp://127.0.0.1:0", CURLE_COULDNT_CONNECT));

    smtpTestServer server;
    mailElement digitsFirst({{"recipient", "ops@example.org"},
                             {"server", "127.0.0.1"},
                             {"port", std::to_string(server.port()) + "x"}});
    wxTEST_DIALOG(digitsFirst.press(), passed("ops@example.org"));

    if (somethingListensOn(25)) {
        std::cout
            << "[  NOTE    ] a mail server listens on port 25 here: the default is not tried\n";
        return;
    }
    mailElement noPort({{"recipient", "ops@example.org"}, {"server", "127.0.0.1"}});
    wxTEST_DIALOG(noPort.press(), mailError("smtp://127.0.0.1:25", CURLE_COULDNT_CONNECT));
}

// Only "test_email", exactly, sends; nothing is shown for another action or for no recipient.
TEST(testEmailAction, anotherActionOrNoRecipientDoesNothing) {
    smtpTestServer server;
    mailElement element(settingsFor(server, "ops@example.org"));
    for (const char* action : {"Test_email", "test_email ", "", "reload"}) {
        element.press(action);
    }
    mailElement noRecipient(
        {{"server", smtpTestServer::host()}, {"port", std::to_string(server.port())}});
    noRecipient.press();
    mailElement emptyList(settingsFor(server, ";;"));
    emptyList.press();
    server.stop();
    EXPECT_EQ(server.count("connect"), 0);
}

// With a user name the login goes only over STARTTLS with a verified server, as the service's
// mail does; where that cannot be had, the box says why and what to do, and no password was sent.
TEST(testEmailAction, logsInOnlyOverVerifiedStarttls) {
    scratchFolder certificates;
    smtpTestServerOptions secure = starttlsWithLogin(certificates.path(), "recorder", "s3cret");
    struct loginCase {
        const char* name;
        bool starttls;
        bool trusted;
        std::function<std::string(const std::string& url)> failure; // null: the test passes
    };
    const loginCase cases[] = {
        {"verified STARTTLS", true, true, nullptr},
        {"a server that is not trusted", true, false, untrustedFailure},
        {"no STARTTLS offered", false, true, noStarttlsFailure},
    };
    for (const loginCase& c : cases) {
        SCOPED_TRACE(c.name);
        smtpTestServerOptions options = secure;
        options.starttls = c.starttls;
        smtpTestServer server(options);
        scopedEnvironment trust("QV_CA_FILE",
                                c.trusted ? secure.certificate.certificateFile.c_str() : nullptr);
        auto attributes = settingsFor(server, "ops@example.org");
        attributes.push_back({"username", "recorder"});
        attributes.push_back({"password", "s3cret"});
        mailElement element(attributes);
        if (!c.failure) {
            wxTEST_DIALOG(element.press(), passed("ops@example.org"));
            ASSERT_EQ(server.messages().size(), 1u);
            EXPECT_EQ(server.messages()[0].login, "recorder");
            EXPECT_TRUE(server.messages()[0].encrypted);
        } else {
            wxTEST_DIALOG(element.press(), expectBox("Mail error", c.failure(urlOf(server))));
            server.stop();
            EXPECT_EQ(server.count("auth"), 0) << "a password was sent";
            EXPECT_TRUE(server.messages().empty());
        }
    }
}

// In the program's editor the button sends with the settings just typed and the password as the
// onload pass deciphered it, before anything is saved.
TEST_F(configuratorFixture, theButtonSendsWithTheSettingsAsTheyStandInTheEditor) {
    scratchFolder certificates;
    smtpTestServerOptions options = starttlsWithLogin(certificates.path(), "recorder", "s3cret");
    smtpTestServer server(options);
    scopedEnvironment trust("QV_CA_FILE", options.certificate.certificateFile.c_str());
    const std::string stored = mailConfiguration(
        "recipient=\"ops@example.org\" sender=\"qv@example.org\" server=\"old.example.org\" "
        "username=\"recorder\" password=\"" +
        passwordTransform({"encrypt-password", "s3cret"}) + "\"");
    writeConfiguration(stored);
    whenEditing([&] {
        ASSERT_TRUE(select("Quorvel service"));
        type("SMTP server", smtpTestServer::host());
        type("SMTP port", std::to_string(server.port()));
        type("Destination e-mail", "a@example.org;b@example.org");
        wxTEST_DIALOG(guiTest::click(button("Send a test e-mail")), passed("a@example.org"),
                      passed("b@example.org"));
        guiTest::click(button("Cancel"));
    });
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(server.messages().size(), 2u);
    EXPECT_EQ(server.messages()[0].login, "recorder");
    EXPECT_TRUE(server.messages()[0].encrypted);
    EXPECT_EQ(recipientsOf(server), (std::vector<std::string>{"a@example.org", "b@example.org"}));
    EXPECT_EQ(configuration(), stored) << "the test changes nothing";
}

// A keyboard user presses the button with Space: after the "Test passed" box the focus is back
// on the button, and Escape leaves the editor.
TEST_F(configuratorFixture, afterTheTestTheFocusIsBackOnTheButtonAndEscapeWorks) {
    smtpTestServer server;
    writeConfiguration(mailConfiguration(
        "recipient=\"ops@example.org\" sender=\"qv@example.org\" server=\"" +
        std::string(smtpTestServer::host()) + "\" port=\"" + std::to_string(server.port()) + "\""));
    wxWindow* focusedAfter = nullptr;
    wxButton* test = nullptr;
    whenEditing([&] {
        ASSERT_TRUE(select("Quorvel service"));
        test = button("Send a test e-mail");
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(guiTest::pressKeyOnAndConfirm(test, WXK_SPACE), "Test passed");
        guiTest::pumpEvents();
        focusedAfter = wxWindow::FindFocus();
        guiTest::pressKey(dialog, WXK_ESCAPE);
        EXPECT_TRUE(guiTest::pumpUntil([&] { return !dialog->IsModal(); }))
            << "Escape ends the editor";
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(focusedAfter, test);
    EXPECT_EQ(server.messages().size(), 1u);
}
