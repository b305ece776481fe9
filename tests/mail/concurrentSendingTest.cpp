/*
 * Runs eight mailers on eight threads at once against the in-process test SMTP server. In one test
 * all of them deliver over STARTTLS with a login; in the other every connection is refused.
 * Together they show that sends on separate mailers do not disturb each other or the shared
 * logger. Each thread writes only its own slot of results, and the threads are joined before any
 * check reads them.
 */
#include "tests/fixtures/parsedMessage.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/testMailers.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

// Eight threads, each with its own mailer, compose and send at the same moment through encrypted
// sessions; libcurl was set up once when the program started.
TEST(concurrentSending, eightMailersOnEightThreadsAllDeliver) {
    scratchFolder folder;
    smtpTestServerOptions options = starttlsWithLogin(folder.path(), "studio", "s3cret");
    smtpTestServer server(options);
    // QV_CA_FILE names the test certificate, so the mailers can verify this server's TLS
    // certificate.
    scopedEnvironment trust("QV_CA_FILE", options.certificate.certificateFile.c_str());
    recordingMailLogger log;

    const int count = 8;
    std::vector<std::unique_ptr<mailerCURLWrapper>> mailers;
    for (int i = 0; i < count; ++i) {
        mailers.push_back(mailerFor(server, &log, "studio", "s3cret"));
        mailers.back()->setMessage("unit " + std::to_string(i), "from thread " + std::to_string(i));
    }
    // The elements are char rather than bool, because std::vector<bool> packs bits and threads
    // writing neighbouring elements would race.
    std::vector<char> results(count, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] { results[i] = mailers[i]->send(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }

    EXPECT_EQ(results, std::vector<char>(count, 1));
    EXPECT_TRUE(log.all().empty()) << log.all().front();
    // Distinct subjects prove that each message arrived once. substr(5) skips "unit ", tying each
    // body to its own subject's number.
    std::set<std::string> subjects;
    for (const receivedMessage& r : server.messages()) {
        parsedMessage message(r.content);
        subjects.insert(fieldValue(message.root(), "Subject"));
        EXPECT_EQ(bodyText(*partsOf(message.root()).at(0)),
                  "from thread " + fieldValue(message.root(), "Subject").substr(5));
    }
    EXPECT_EQ(subjects.size(), static_cast<std::size_t>(count));
}

// Eight threads fail at the same moment, each reporting its own failure to the one logger.
TEST(concurrentSending, eightMailersFailingAtOnceEachReportTheirFailure) {
    smtpTestServerOptions options;
    // Far more refusals than attempts, so every connection of every mailer fails.
    options.refuseConnections = 1000;
    smtpTestServer server(options);
    recordingMailLogger log;

    const int count = 8;
    std::vector<std::unique_ptr<mailerCURLWrapper>> mailers;
    for (int i = 0; i < count; ++i) {
        mailers.push_back(mailerFor(server, &log));
        // One attempt each, so the log must hold exactly eight identical reports.
        mailers.back()->setAttempts(1);
    }
    std::vector<char> results(count, 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] { results[i] = mailers[i]->send(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }

    EXPECT_EQ(results, std::vector<char>(count, 0));
    EXPECT_EQ(log.all(), std::vector<std::string>(
                             count, transferFailure(urlOf(server), CURLE_WEIRD_SERVER_REPLY)));
}
