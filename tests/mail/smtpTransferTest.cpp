/*
 * Drives whole sends through the mailer against the in-process SMTP server, checking what arrives
 * and what is logged. The tests cover delivery without login, the attempt count and its limits,
 * and retries after refused or dropped connections. They also cover report wording, CRLF on the
 * wire, and line breaks in addresses or subject that must not become commands or header fields.
 * The server records named events, received messages and cut-off messages, which the tests count
 * after send returns.
 */
#include "tests/fixtures/parsedMessage.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/testMailers.h"

#include <gtest/gtest.h>

TEST(smtpTransfer, deliversOneCompleteMessageInPlainSmtpWithoutLogin) {
    smtpTestServer server;
    recordingMailLogger log;
    auto m = mailerFor(server, &log);
    // With no login the transfer is plain SMTP, making one connection and logging nothing.
    ASSERT_TRUE(m->send());

    EXPECT_TRUE(log.all().empty());
    std::vector<receivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    // MAIL FROM carries only the bare address, without the display name or brackets.
    EXPECT_EQ(received[0].mailFrom, "quorvel@example.com");
    EXPECT_EQ(received[0].recipients, std::vector<std::string>{"operator@example.com"});
    EXPECT_EQ(received[0].login, "");
    EXPECT_FALSE(received[0].encrypted);
    parsedMessage message(received[0].content);
    EXPECT_EQ(structure(message.root()), "multipart/mixed[text/plain]");
    EXPECT_EQ(fieldValue(message.root(), "Subject"), "Silence in studio 2");
    EXPECT_EQ(bodyText(*partsOf(message.root()).at(0)),
              "No audio since 10:00.\r\nPlease check.\r\n");
    EXPECT_EQ(server.count("connect"), 1);
}

// A count of zero or below makes send fail at once, with no connection and no report. The server
// is stopped before its connect count is read.
TEST(smtpTransfer, noAttemptsMeansNoConnectionAndNoReport) {
    smtpTestServer server;
    for (int attempts : {0, -2}) {
        recordingMailLogger log;
        auto m = mailerFor(server, &log);
        m->setAttempts(attempts);
        EXPECT_FALSE(m->send()) << attempts;
        EXPECT_TRUE(log.all().empty()) << attempts;
    }
    server.stop();
    EXPECT_EQ(server.count("connect"), 0);
}

// Two refusals followed by a successful third connection: each refusal logs one line, and the
// message is delivered once.
TEST(smtpTransfer, retriesAfterRefusedConnectionsAndReportsEachFailure) {
    smtpTestServerOptions options;
    options.refuseConnections = 2;
    smtpTestServer server(options);
    recordingMailLogger log;
    auto m = mailerFor(server, &log);
    ASSERT_TRUE(m->send());

    // A refused connection reaches libcurl as an unexpected server reply, so the report carries
    // CURLE_WEIRD_SERVER_REPLY's text.
    std::string refused = transferFailure(urlOf(server), CURLE_WEIRD_SERVER_REPLY);
    EXPECT_EQ(log.all(), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(server.count("connect"), 3);
    std::vector<receivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    parsedMessage message(received[0].content);
    EXPECT_EQ(bodyText(*partsOf(message.root()).at(0)),
              "No audio since 10:00.\r\nPlease check.\r\n");
}

// The server cuts the first session after 300 bytes of message data. The retry sends the message
// again from its first byte instead of resuming, so the delivered copy starts with those same 300
// bytes.
TEST(smtpTransfer, afterADroppedConnectionSendsTheWholeMessageFromItsFirstByte) {
    smtpTestServerOptions options;
    options.dropAfterBytes = 300;
    smtpTestServer server(options);
    recordingMailLogger log;
    auto m = mailerFor(server, &log);
    std::string body;
    // Each line is at least 25 bytes, so 200 lines give at least 5000 bytes and the drop falls
    // well inside the message.
    for (int i = 0; i < 200; ++i) {
        body += "line " + std::to_string(i) + " of a long notice\r\n";
    }
    m->setMessage("long", body);
    ASSERT_TRUE(m->send());

    ASSERT_EQ(log.all().size(), 1u);
    // Only the prefix is fixed; the rest is libcurl's description of the dropped connection.
    EXPECT_EQ(log.all()[0].rfind("SMTP (" + urlOf(server) + ") failed: ", 0), 0u) << log.all()[0];
    std::vector<std::string> partial = server.partialMessages();
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].size(), 300u);
    std::vector<receivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].content.compare(0, partial[0].size(), partial[0]), 0)
        << "the second attempt starts where the first did";
    parsedMessage message(received[0].content);
    EXPECT_EQ(bodyText(*partsOf(message.root()).at(0)), body);
}

// With the mailer as mailerFor returns it, five attempts are made. Each refusal logs an identical
// report, and nothing is delivered.
TEST(smtpTransfer, everyFailedAttemptIsReportedWithTheUrlAndLibcurlsText) {
    smtpTestServerOptions options;
    options.refuseConnections = 1000;
    smtpTestServer server(options);
    recordingMailLogger log;
    auto m = mailerFor(server, &log);
    // A host name, not an address, appears in the URL as given.
    m->setServer("localhost", server.port(), "", "", "quorvel@example.com");
    EXPECT_FALSE(m->send());

    // The expected URL is built with "localhost" in place of the server's address.
    std::string text = transferFailure(urlOf(server, "localhost"), CURLE_WEIRD_SERVER_REPLY);
    EXPECT_EQ(log.all(), std::vector<std::string>(5, text));
    EXPECT_EQ(server.count("refuse"), 5);
    EXPECT_TRUE(server.messages().empty());
}

// A null logger leaves the failure path working: two attempts, two refusals, and send returns
// false.
TEST(smtpTransfer, withoutALoggerFailuresAreSilentAndSendStillFails) {
    smtpTestServerOptions options;
    options.refuseConnections = 1000;
    smtpTestServer server(options);
    auto m = mailerFor(server, nullptr);
    m->setAttempts(2);
    EXPECT_FALSE(m->send());
    EXPECT_EQ(server.count("refuse"), 2);
}

// Bare LFs, including those around a lone dot, must reach the server as CRLF. The full body still
// arrives, so the message was not ended at the dot line.
TEST(smtpTransfer, bareLineFeedsGoOnTheWireAsCrLf) {
    smtpTestServer server;
    recordingMailLogger log;
    auto m = mailerFor(server, &log);
    m->setMessage("s", "first\nsecond\n.\nafter a lone dot\n");
    ASSERT_TRUE(m->send());

    std::vector<receivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    const std::string& wire = received[0].content;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        if (wire[i] == '\n') {
            ASSERT_TRUE(i > 0 && wire[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
    parsedMessage message(wire);
    EXPECT_EQ(bodyText(*partsOf(message.root()).at(0)),
              "first\r\nsecond\r\n.\r\nafter a lone dot\r\n");
}

// Each case hides a CRLF or LF followed by a command or field in the sender, the recipient or the
// subject. The spy address must appear in no server event, and no stored message may carry Bcc or
// a line break in its subject.
TEST(smtpTransfer, lineBreaksInAddressesNeverBecomeCommandsOrHeaderFields) {
    struct injectionCase {
        const char* sender;
        const char* recipient;
        const char* subject;
    };
    const injectionCase cases[] = {
        {"quorvel@example.com", "operator@example.com>\r\nRCPT TO:<spy@example.net", "s"},
        {"quorvel@example.com>\r\nRCPT TO:<spy@example.net", "operator@example.com", "s"},
        {"quorvel@example.com", "operator@example.com", "s\r\nBcc: spy@example.net"},
        {"quorvel@example.com", "operator@example.com", "s\nRCPT TO:<spy@example.net>"},
    };
    for (const injectionCase& c : cases) {
        smtpTestServer server;
        recordingMailLogger log;
        auto m = mailerFor(server, &log);
        m->setAttempts(1);
        m->setServer(smtpTestServer::host(), server.port(), "", "", c.sender);
        m->setRecipient(c.recipient);
        m->setMessage(c.subject, "body");
        // The result is ignored, because both refusing the send and sending a cleaned message meet
        // the checks below.
        m->send();
        server.stop();
        for (const std::string& e : server.events()) {
            EXPECT_EQ(e.find("spy@example.net"), std::string::npos) << e;
        }
        for (const receivedMessage& r : server.messages()) {
            parsedMessage message(r.content);
            EXPECT_FALSE(message.root().header().hasField("Bcc")) << c.subject;
            EXPECT_EQ(fieldValue(message.root(), "Subject").find('\n'), std::string::npos);
        }
    }
}

// A recipient that the server refuses is named in the report, with the server's own answer, also
// when the answer comes over TLS; the login's secret appears nowhere.
TEST(smtpTransfer, aRefusedRecipientIsNamedWithTheServersAnswer) {
    // Runs once in plain SMTP and once over STARTTLS with a login, showing the refusal text comes
    // through either way.
    scratchFolder folder;
    const smtpTestServerOptions secure = starttlsWithLogin(folder.path(), "studio", "s3cret");
    for (bool login : {false, true}) {
        SCOPED_TRACE(login ? "over STARTTLS with a login" : "plain SMTP");
        smtpTestServerOptions options = login ? secure : smtpTestServerOptions();
        options.refusedRecipients = {"nobody@example.com"};
        smtpTestServer server(options);
        scopedEnvironment trust("QV_CA_FILE",
                                login ? secure.certificate.certificateFile.c_str() : nullptr);
        recordingMailLogger log;
        auto m = login ? mailerFor(server, &log, "studio", "s3cret") : mailerFor(server, &log);
        m->setAttempts(1);
        m->setRecipient("nobody@example.com");
        EXPECT_FALSE(m->send());
        EXPECT_EQ(log.all(), std::vector<std::string>{
                                 refusedRecipientFailure(urlOf(server), "nobody@example.com")});
        // The single attempt produced exactly one refused RCPT.
        EXPECT_EQ(server.count("refuse-rcpt"), 1);

        // The same mailer, sent to an address the server takes, reports nothing.
        m->setRecipient("operator@example.com");
        EXPECT_TRUE(m->send());
        // Still one report, because the successful send added nothing.
        EXPECT_EQ(log.all().size(), 1u);
        // Neither the password nor the encoded login may appear in any report.
        for (const std::string& report : log.all()) {
            EXPECT_EQ(report.find("s3cret"), std::string::npos);
            EXPECT_EQ(report.find("c3R1ZGlv"), std::string::npos) << "the login, encoded";
        }
    }
}
