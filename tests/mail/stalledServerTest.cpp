#include "tests/fixtures/testMailers.h"

#include <gtest/gtest.h>

// A server that keeps the connection open and stops answering must end in a reported failure;
// short bounds stand in for the production ones so that the test takes seconds.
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
        m->setTransferLimits(transferLimits{1, 1, 1});
        EXPECT_FALSE(m->send()) << c.name;
        EXPECT_EQ(log.all(), std::vector<std::string>{transferFailure(urlOf(server),
                                                                      CURLE_OPERATION_TIMEDOUT)})
            << c.name;
        EXPECT_EQ(server.messages().size(), c.messagesReceived) << c.name;
    }
}
