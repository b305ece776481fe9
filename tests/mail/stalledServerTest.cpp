#include "tests/fixtures/testMailers.h"
#include "tests/fixtures/waitFor.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

// A server that keeps the connection open and stops answering must end in a reported failure;
// short bounds stand in for the production ones so that the test takes seconds. They still leave
// a busy machine's server time for the replies it does give.
TEST(stalledServer, aSilentServerEndsInAReportedTimeout) {
    struct silenceCase {
        const char* name;
        smtpTestServerOptions::silence silent;
        std::size_t messagesReceived;
    };
    const silenceCase cases[] = {
        {"no greeting", smtpTestServerOptions::silentAtGreeting, 0},
        {"no reply to the message", smtpTestServerOptions::silentAfterData, 1},
    };
    for (const silenceCase& c : cases) {
        smtpTestServerOptions options;
        options.silent = c.silent;
        smtpTestServer server(options);
        recordingMailLogger log;
        auto m = mailerFor(server, &log);
        m->setAttempts(1);
        m->setTransferLimits(transferLimits{5, 5, 5});
        EXPECT_FALSE(m->send()) << c.name;
        EXPECT_EQ(log.all(), std::vector<std::string>{transferFailure(urlOf(server),
                                                                      CURLE_OPERATION_TIMEDOUT)})
            << c.name;
        EXPECT_EQ(server.messages().size(), c.messagesReceived) << c.name;
    }
}

// A sender that is asked to stop (the service stopping or reloading) abandons the attempt under
// way at once, whatever the server does, and makes no further attempt; the report gives the
// reason the check gave, not libcurl's words. The production bounds apply, so only the
// abandonment can end the send within the test's wait.
TEST(stalledServer, anAttemptUnderWayIsAbandonedOnRequestAndNoOtherFollows) {
    struct silenceCase {
        const char* name;
        smtpTestServerOptions::silence silent;
        const char* heldAt; // the server's event once it holds the attempt
        std::size_t messagesReceived;
    };
    const silenceCase cases[] = {
        {"no greeting", smtpTestServerOptions::silentAtGreeting, "connect", 0},
        {"no reply to the message", smtpTestServerOptions::silentAfterData, "message", 1},
    };
    for (const silenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        smtpTestServerOptions options;
        options.silent = c.silent;
        smtpTestServer server(options);
        recordingMailLogger log;
        auto m = mailerFor(server, &log);
        std::atomic<bool> stopRequested{false};
        m->setAbandonCheck(
            [&] { return std::string(stopRequested ? "the stop gave the transfer up" : ""); });
        std::future<bool> sending = std::async(std::launch::async, [&] { return m->send(); });
        ASSERT_TRUE(waitFor([&] { return server.count(c.heldAt) == 1; }));

        stopRequested = true;
        const bool ended = sending.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "the attempt under way is abandoned within seconds";
        if (!ended) {
            server.stop(); // lets the remaining attempts fail, so that the test ends
        }
        EXPECT_FALSE(sending.get());
        EXPECT_EQ(server.count("connect"), 1) << "no further attempt";
        EXPECT_EQ(log.all(), std::vector<std::string>{"SMTP (" + urlOf(server) +
                                                      ") failed: the stop gave the transfer up\n"});
        EXPECT_EQ(server.messages().size(), c.messagesReceived);
    }
}

// How soon a stop reaches the attempt depends on how often the check is asked while the server
// says nothing: many times a second, so that a stop is held no more than a moment past its
// grace. Asked once a second, the thirtieth answer would come after about half a minute. (While
// it waits for the answer to the message, libcurl itself looks only once a second.)
TEST(stalledServer, theCheckIsAskedManyTimesASecondWhileTheServerDoesNotGreet) {
    smtpTestServerOptions options;
    options.silent = smtpTestServerOptions::silentAtGreeting;
    smtpTestServer server(options);
    recordingMailLogger log;
    auto m = mailerFor(server, &log);
    std::atomic<int> askedWhileHeld{0};
    m->setAbandonCheck([&] {
        if (server.count("connect") == 1) {
            ++askedWhileHeld;
        }
        return std::string(askedWhileHeld >= 30 ? "asked often enough" : "");
    });
    std::future<bool> sending = std::async(std::launch::async, [&] { return m->send(); });
    const bool ended = sending.wait_for(std::chrono::seconds(15)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "asked " << askedWhileHeld << " times";
    if (!ended) {
        server.stop();
    }
    EXPECT_FALSE(sending.get());
    EXPECT_EQ(log.all(), std::vector<std::string>{"SMTP (" + urlOf(server) +
                                                  ") failed: asked often enough\n"});
}

TEST(stalledServer, aSenderAskedToStopBeforeSendingMakesNoAttempt) {
    smtpTestServer server;
    recordingMailLogger log;
    auto m = mailerFor(server, &log);
    m->setAbandonCheck([] { return std::string("stopped before it began"); });
    EXPECT_FALSE(m->send());
    EXPECT_TRUE(log.all().empty());
    server.stop();
    EXPECT_EQ(server.count("connect"), 0);
}

TEST(stalledServer, aCheckThatNeverAsksToStopLetsTheMessageThrough) {
    smtpTestServer server;
    recordingMailLogger log;
    auto m = mailerFor(server, &log);
    int asked = 0;
    m->setAbandonCheck([&] {
        ++asked;
        return std::string();
    });
    EXPECT_TRUE(m->send());
    EXPECT_TRUE(log.all().empty());
    EXPECT_EQ(server.messages().size(), 1u);
    EXPECT_GT(asked, 0);
}
