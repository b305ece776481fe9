#include "service/mailLogger.h"

#include "mailStackFiles.h"
#include "service/mailStack.h"
#include "service/mailerCreator.h"
#include "tests/fixtures/portProbe.h"
#include "tests/fixtures/recordingMailLogger.h"
#include "tests/fixtures/scopedEnvironment.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/smtpTestServer.h"

#include <cstdlib>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <wx/xml/xml.h>

namespace {

// The root element of a configuration with the given mail attributes.
class configurationRoot {
public:
    explicit configurationRoot(const std::vector<std::pair<const char*, std::string>>& attributes)
        : node(wxXML_ELEMENT_NODE, "qv-config") {
        for (const auto& a : attributes) {
            node.AddAttribute(a.first, wxString::FromUTF8(a.second));
        }
    }
    xmlElement element() { return xmlElement(&node); }

private:
    wxXmlNode node;
};

std::string transferFailure(const std::string& url, CURLcode code) {
    return "SMTP (" + url + ") failed: " + curl_easy_strerror(code) + "\n";
}

// The mail stack the build made, beside the programs.
mailStack& builtMailStack() {
    static mailStack built(std::string(QV_BIN_DIR "/") + mailStackFileName);
    return built;
}

// Sends one notice through a mailer of the creator, as a unit does, and deletes it.
bool sendNotice(const mailerCreator& creator, const std::string& recipient) {
    std::unique_ptr<mailer> m(creator());
    m->setMessage("Silence in studio 2", "No audio since 10:00.");
    m->setRecipient(recipient);
    return m->send();
}

} // namespace

TEST(mailerCreator, makesMailersThatSendWithTheRootsSettings) {
    smtpTestServer server;
    configurationRoot root({{"server", smtpTestServer::host()},
                            {"port", std::to_string(server.port())},
                            {"sender", "quorvel@studio.example.org"},
                            {"password", "unused without a user name"}});
    recordingMailLogger log;
    mailerCreator creator(&log, root.element(), &builtMailStack());
    ASSERT_TRUE(sendNotice(creator, "first@example.com"));
    ASSERT_TRUE(sendNotice(creator, "second@example.com"));

    EXPECT_TRUE(log.all().empty());
    std::vector<receivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].mailFrom, "quorvel@studio.example.org");
    EXPECT_EQ(received[0].recipients, std::vector<std::string>{"first@example.com"});
    EXPECT_EQ(received[1].recipients, std::vector<std::string>{"second@example.com"});
    EXPECT_EQ(received[0].login, "");
}

TEST(mailerCreator, logsInWithTheRootsUserNameAndPassword) {
    scratchFolder folder;
    smtpTestServerOptions options = starttlsWithLogin(folder.path(), "studio", "s3cret");
    smtpTestServer server(options);
    scopedEnvironment trust("QV_CA_FILE", options.certificate.certificateFile.c_str());
    configurationRoot root({{"server", smtpTestServer::host()},
                            {"port", std::to_string(server.port())},
                            {"username", "studio"},
                            {"password", "s3cret"},
                            {"sender", "quorvel@example.com"}});
    recordingMailLogger log;
    bool delivered =
        sendNotice(mailerCreator(&log, root.element(), &builtMailStack()), "operator@example.com");
    ASSERT_TRUE(delivered) << (log.all().empty() ? "" : log.all()[0]);
    std::vector<receivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].login, "studio");
    EXPECT_TRUE(received[0].encrypted);
}

TEST(mailerCreator, aMissingPortMeansPort25) {
    if (somethingListensOn(25)) {
        GTEST_SKIP() << "a mail server listens on port 25 here";
    }
    configurationRoot root({{"server", "127.0.0.1"}, {"sender", "quorvel@example.com"}});
    recordingMailLogger log;
    EXPECT_FALSE(
        sendNotice(mailerCreator(&log, root.element(), &builtMailStack()), "operator@example.com"));
    ASSERT_EQ(log.all().size(), 6u);
    EXPECT_EQ(log.all()[0], transferFailure("smtp://127.0.0.1:25", CURLE_COULDNT_CONNECT));
}

TEST(mailLogger, reportsTheFailedDeliveryAfterTheLastFailedAttemptOnly) {
    struct deliveryCase {
        const char* name;
        int refused;
        bool delivered;
        std::size_t transferReports;
    };
    const deliveryCase cases[] = {
        {"every attempt fails", 1000, false, 5},
        {"the third attempt succeeds", 2, true, 2},
    };
    for (const deliveryCase& c : cases) {
        smtpTestServerOptions options;
        options.refuseConnections = c.refused;
        smtpTestServer server(options);
        configurationRoot root({{"server", smtpTestServer::host()},
                                {"port", std::to_string(server.port())},
                                {"sender", "quorvel@example.com"}});
        recordingMailLogger log;
        EXPECT_EQ(sendNotice(mailerCreator(&log, root.element(), &builtMailStack()),
                             "operator@example.com"),
                  c.delivered)
            << c.name;

        std::string url = "smtp://127.0.0.1:" + std::to_string(server.port());
        std::vector<std::string> expected(c.transferReports,
                                          transferFailure(url, CURLE_WEIRD_SERVER_REPLY));
        if (!c.delivered) {
            expected.push_back("Email delivery from quorvel@example.com to operator@example.com "
                               "failed");
        }
        EXPECT_EQ(log.all(), expected) << c.name;
    }
}

// A delivery given up on request (a stop or a reload of the service) has not failed: its report
// gives the reason, and whoever gave it up says what becomes of the notice.
TEST(mailLogger, aDeliveryAbandonedOnRequestIsReportedWithItsReasonOnly) {
    smtpTestServerOptions options;
    options.silent = smtpTestServerOptions::silentAtGreeting;
    smtpTestServer server(options);
    configurationRoot root({{"server", smtpTestServer::host()},
                            {"port", std::to_string(server.port())},
                            {"sender", "quorvel@example.com"}});
    recordingMailLogger log;
    std::unique_ptr<mailer> m(mailerCreator(&log, root.element(), &builtMailStack())());
    m->setMessage("Silence in studio 2", "No audio since 10:00.");
    m->setRecipient("operator@example.com");
    m->setAbandonCheck([&] {
        return std::string(server.count("connect") == 1 ? "the reload gave the transfer up" : "");
    });
    EXPECT_FALSE(m->send());
    EXPECT_EQ(log.all(),
              std::vector<std::string>{"SMTP (smtp://127.0.0.1:" + std::to_string(server.port()) +
                                       ") failed: the reload gave the transfer up\n"});
}

// The mail stack is loaded with the first mail. Without a library of this build at its path when
// the stack was made, and while none can be loaded, every mail fails with the reason of its own try
// as a mail error, and the service goes on; the next mail tries again, so that a library put right
// at the same path is used without a restart, and then kept.
TEST(mailerCreator, aMailStackThatCannotBeLoadedIsTriedAgainByTheNextMail) {
    scratchFolder folder;
    const std::string path = folder / mailStackFileName;
    smtpTestServer server;
    configurationRoot root({{"server", smtpTestServer::host()},
                            {"port", std::to_string(server.port())},
                            {"sender", "qv@example.com"}});
    mailStack stack(path);
    recordingMailLogger log;
    const mailerCreator creator(&log, root.element(), &stack);
    for (const mailStackFiles::unusable& c : mailStackFiles::cases()) {
        SCOPED_TRACE(c.name);
        c.put(path);
        for (int mail = 0; mail < 2; ++mail) {
            EXPECT_FALSE(sendNotice(creator, "op@example.com"));
        }
        const std::string failed = "Email delivery from qv@example.com to op@example.com failed";
        const std::string reason = mailStackFiles::failure(c, path) + "\n";
        const std::vector<std::string> reports = log.all();
        ASSERT_GE(reports.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(reports.end() - 4, reports.end()),
                  (std::vector<std::string>{reason, failed, reason, failed}));
    }
    const std::size_t failures = log.all().size();

    mailStackFiles::installGood(path);
    EXPECT_TRUE(sendNotice(creator, "first@example.com"));
    // Loaded once and for all: the file may go.
    std::filesystem::remove(path);
    EXPECT_TRUE(sendNotice(creator, "second@example.com"));
    EXPECT_EQ(log.all().size(), failures);
    ASSERT_TRUE(server.waitForMessages(2));
}

// The library of this build that lay at the path when the stack was made is kept: whatever is
// renamed into place or removed afterwards (a new build installed while the service runs, or a
// file it could not use), mail goes out through the library kept, and nothing fails.
TEST(mailerCreator, theMailStackFoundAtTheStartServesWhateverTakesItsPlaceLater) {
    smtpTestServer server;
    configurationRoot root({{"server", smtpTestServer::host()},
                            {"port", std::to_string(server.port())},
                            {"sender", "qv@example.com"}});
    std::size_t sent = 0;
    for (const mailStackFiles::unusable& c : mailStackFiles::cases()) {
        SCOPED_TRACE(c.name);
        scratchFolder folder;
        const std::string path = folder / mailStackFileName;
        mailStackFiles::installGood(path);
        mailStack stack(path);
        c.put(path);
        recordingMailLogger log;
        EXPECT_TRUE(sendNotice(mailerCreator(&log, root.element(), &stack), "op@example.com"));
        EXPECT_EQ(log.all(), std::vector<std::string>());
        ++sent;
    }
    EXPECT_TRUE(server.waitForMessages(sent));
}

// The library kept from the start is checked again before it is loaded: one written over in place
// since is no longer this build's, and the file at the path is tried, now and at every mail.
TEST(mailerCreator, aMailStackWrittenOverInPlaceSinceTheStartIsCheckedAgain) {
    smtpTestServer server;
    configurationRoot root({{"server", smtpTestServer::host()},
                            {"port", std::to_string(server.port())},
                            {"sender", "qv@example.com"}});
    struct overwrite {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    std::string zeroed = mailStackFiles::goodBytes();
    std::fill(zeroed.begin() + 4096, zeroed.end(), '\0');
    const overwrite overwrites[] = {
        {"by another build", scratchRoot::readAll(QV_MAIL_STACK_OF_ANOTHER_BUILD),
         mailStackFiles::anotherBuild(QV_MAIL_STACK_OF_ANOTHER_BUILD)},
        {"with zeros past its first 4 KiB", zeroed, mailStackFiles::damaged()},
    };
    for (const overwrite& o : overwrites) {
        SCOPED_TRACE(o.name);
        scratchFolder folder;
        const std::string path = folder / mailStackFileName;
        mailStackFiles::installGood(path);
        mailStack stack(path);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << o.bytes;
        recordingMailLogger log;
        const mailerCreator creator(&log, root.element(), &stack);
        EXPECT_FALSE(sendNotice(creator, "op@example.com"));
        EXPECT_FALSE(sendNotice(creator, "op@example.com"));
        const std::string reason =
            "The mail library " + path + " could not be loaded: " + o.reason + "\n";
        const std::string failed = "Email delivery from qv@example.com to op@example.com failed";
        EXPECT_EQ(log.all(), (std::vector<std::string>{reason, failed, reason, failed}));

        mailStackFiles::installGood(path);
        EXPECT_TRUE(sendNotice(creator, "op@example.com"));
    }
}

// Stripping keeps every byte the loader reads: a stripped library is the build's own, found at the
// start or put there later.
TEST(mailerCreator, aStrippedMailStackSendsMail) {
    smtpTestServer server;
    configurationRoot root({{"server", smtpTestServer::host()},
                            {"port", std::to_string(server.port())},
                            {"sender", "qv@example.com"}});
    for (bool atTheStart : {true, false}) {
        SCOPED_TRACE(atTheStart ? "there at the start" : "put there later");
        scratchFolder folder;
        const std::string path = folder / mailStackFileName;
        if (atTheStart) {
            mailStackFiles::installStripped(path);
        }
        mailStack stack(path);
        if (!atTheStart) {
            mailStackFiles::installStripped(path);
        }
        ASSERT_LT(std::filesystem::file_size(path), std::filesystem::file_size(QV_MAIL_STACK));
        recordingMailLogger log;
        EXPECT_TRUE(sendNotice(mailerCreator(&log, root.element(), &stack), "op@example.com"));
        EXPECT_EQ(log.all(), std::vector<std::string>());
    }
    EXPECT_TRUE(server.waitForMessages(2));
}
