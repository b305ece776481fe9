/*
 * Exercises the mailer's TLS and login rules against the test SMTP server. A login happens only
 * after STARTTLS with a certificate the client verifies. Each refused session logs a set text and
 * sends no AUTH, and a wrong password is reported as a denied login. Without a user name the
 * mailer neither logs in nor asks for TLS. QV_CA_FILE selects the certificate the client trusts,
 * and one set of certificates is shared by every test.
 */
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/testMailers.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Certificates made once for this test program.
class certificates {
public:
    certificates()
        : forLoopback(makeLoopbackCertificate(folder.path())),
          forOtherHost(makeTestCertificate(folder.path(), "other.example", "DNS:other.example")) {}

private:
    // Declared before the certificates because members are initialised in declaration order, and
    // both certificates are written into this folder's path.
    scratchFolder folder;

public:
    const testCertificate forLoopback;
    const testCertificate forOtherHost;
};

// A function-local static is built on first use, once for the program, and the language makes that
// initialisation happen only once even under threads.
const certificates& testCertificates() {
    static certificates made;
    return made;
}

// Server settings that require the studio/s3cret login, with STARTTLS offered or not.
smtpTestServerOptions loginServer(bool starttls, const testCertificate& certificate) {
    smtpTestServerOptions options;
    options.starttls = starttls;
    options.certificate = certificate;
    options.login = "studio";
    options.password = "s3cret";
    return options;
}

} // namespace

TEST(smtpSecurity, logsInOnlyAfterStarttlsWithAVerifiedServer) {
    smtpTestServer server(loginServer(true, testCertificates().forLoopback));
    scopedEnvironment trust("QV_CA_FILE", testCertificates().forLoopback.certificateFile.c_str());
    recordingMailLogger log;
    auto m = mailerFor(server, &log, "studio", "s3cret");
    // The first logged line is shown on failure, guarded because the log may be empty.
    ASSERT_TRUE(m->send()) << (log.all().empty() ? "" : log.all()[0]);

    std::vector<receivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].login, "studio");
    // encrypted shows that the login reached the server inside the TLS session.
    EXPECT_TRUE(received[0].encrypted);
}

// Each refusal is reported with what happened and, where the user can mend it, what to do; no
// password is sent.
TEST(smtpSecurity, refusedSessionsNeverCarryThePasswordAndSayWhatToDo) {
    struct refusalCase {
        const char* name;
        bool starttls;
        const testCertificate* certificate;
        // The certificate the client trusts; null: the system's store.
        const testCertificate* trusted;
        std::function<std::string(const std::string& url)> report;
    };
    const certificates& c = testCertificates();
    // The three cases: the server offers no STARTTLS; a trusted certificate names the wrong host;
    // a loopback certificate is checked against the system store, which does not hold it.
    const refusalCase cases[] = {
        {"no STARTTLS offered", false, &c.forLoopback, &c.forLoopback, noStarttlsFailure},
        {"certificate for another host", true, &c.forOtherHost, &c.forOtherHost,
         [](const std::string& url) {
             return "SMTP (" + url +
                    ") failed: SSL peer certificate or SSH remote key was not OK (SSL: no "
                    "alternative certificate subject name matches target host name "
                    "'127.0.0.1').\n";
         }},
        {"certificate not trusted", true, &c.forLoopback, nullptr, untrustedFailure},
    };
    for (const refusalCase& r : cases) {
        smtpTestServer server(loginServer(r.starttls, *r.certificate));
        scopedEnvironment trust("QV_CA_FILE",
                                r.trusted ? r.trusted->certificateFile.c_str() : nullptr);
        recordingMailLogger log;
        auto m = mailerFor(server, &log, "studio", "s3cret");
        // One attempt, so each case yields exactly one report.
        m->setAttempts(1);
        EXPECT_FALSE(m->send()) << r.name;
        EXPECT_EQ(log.all(), std::vector<std::string>{r.report(urlOf(server))}) << r.name;
        server.stop();
        // No auth event means the password never left the client, however the session was refused.
        EXPECT_EQ(server.count("auth"), 0) << r.name << ": a password was sent";
        EXPECT_TRUE(server.messages().empty()) << r.name;
    }
}

TEST(smtpSecurity, aWrongPasswordIsReportedAsDeniedLogin) {
    smtpTestServer server(loginServer(true, testCertificates().forLoopback));
    scopedEnvironment trust("QV_CA_FILE", testCertificates().forLoopback.certificateFile.c_str());
    recordingMailLogger log;
    auto m = mailerFor(server, &log, "studio", "wrong");
    m->setAttempts(1);
    EXPECT_FALSE(m->send());
    // The whole log is the CURLE_LOGIN_DENIED report, and the server stored no message.
    EXPECT_EQ(log.all(),
              std::vector<std::string>{transferFailure(urlOf(server), CURLE_LOGIN_DENIED)});
    EXPECT_TRUE(server.messages().empty());
}

// Login is optional on this server. With an empty user name the password is not used, no STARTTLS
// is issued, and the message goes in clear.
TEST(smtpSecurity, withoutAUserNameNeitherLogsInNorAsksForTls) {
    // The server offers STARTTLS and AUTH but requires neither.
    smtpTestServerOptions options;
    options.starttls = true;
    options.certificate = testCertificates().forLoopback;
    smtpTestServer server(options);
    scopedEnvironment trust("QV_CA_FILE", testCertificates().forLoopback.certificateFile.c_str());
    recordingMailLogger log;
    auto m = mailerFor(server, &log, "", "a password without a user");
    ASSERT_TRUE(m->send());

    std::vector<receivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].login, "");
    EXPECT_FALSE(received[0].encrypted);
    EXPECT_EQ(server.count("auth"), 0);
}
