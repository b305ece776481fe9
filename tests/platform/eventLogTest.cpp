/*
 * Tests how the event log formats entries for a source registered with a message table.
 * reportEvent puts insertion strings into the table's text for an event id, and root.events()
 * returns each entry as "Type Source 0xID text". Entries are echoed to standard error only when it
 * is a terminal, and oneLineText escapes text so that it stays on one line and different texts
 * never print alike. The fixture registers one source per test in SetUp and deregisters it in
 * TearDown.
 */
#include "platform/eventLog.h"

#include "tests/fixtures/scratchRoot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The texts cover placeholders in reverse order, a doubled percent sign, a skipped %2, and two
// placeholders side by side.
const messageTableEntry testEntries[] = {
    {1, "%2 before %1"},
    {2, "100%% sure of %1"},
    {3, "only %1 and %3"},
    {4, "%1%2"},
};
// The count has to match the four entries above.
const messageTable testMessages = {testEntries, 4};

// Points standard error somewhere else for one test.
class redirectedStandardError {
public:
    // dup keeps the real standard error before dup2 points descriptor 2 at the target; the
    // destructor restores it and then closes the copy.
    explicit redirectedStandardError(int target) : saved(dup(STDERR_FILENO)) {
        dup2(target, STDERR_FILENO);
    }
    ~redirectedStandardError() {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }

private:
    int saved;
};

class eventLogTest : public testing::Test {
protected:
    // Registers the source every test reports through as "Test", the name in each entry.
    void SetUp() override { source = registerEventSource("Test", testMessages); }
    void TearDown() override { deregisterEventSource(source); }

    scratchRoot root;
    eventSource* source = nullptr;
};

} // namespace

TEST_F(eventLogTest, insertionStringsGoWhereTheTextSaysAndAreNotFormattedAgain) {
    struct formatCase {
        std::uint32_t id;
        std::vector<std::string> strings;
        const char* text;
    };
    // Insertion strings holding %2 or % are not expanded again; %3 without a third string stays
    // literal, as does the text of id 4 with no strings; id 99 has no table entry and falls back
    // to listing the strings quoted.
    const formatCase cases[] = {
        {1, {"a", "b"}, "b before a"},
        {1, {"%2", "50%"}, "50% before %2"},
        {2, {"it"}, "100% sure of it"},
        {3, {"one", "two"}, "only one and %3"},
        {4, {}, "%1%2"},
        {99, {"a b", "c"}, "No message text for this event; insertion strings: \"a b\" \"c\""},
    };
    std::vector<std::string> expected;
    for (const formatCase& c : cases) {
        EXPECT_TRUE(reportEvent(source, eventType::warning, c.id, c.strings));
        char id[16];
        // The id is printed as 0x with eight upper-case hex digits, 1 giving 0x00000001.
        std::snprintf(id, sizeof id, "0x%08X", c.id);
        expected.push_back(std::string("Warning Test ") + id + " " + c.text);
    }
    EXPECT_EQ(root.events(), expected);
}

TEST_F(eventLogTest, theTypeIsNamedInTheEntry) {
    for (std::uint16_t type : {eventType::success, eventType::error, eventType::warning,
                               eventType::information, std::uint16_t(8)}) {
        reportEvent(source, type, 2, {"x"});
    }
    EXPECT_EQ(root.events(), (std::vector<std::string>{"Success Test 0x00000002 100% sure of x",
                                                       "Error Test 0x00000002 100% sure of x",
                                                       "Warning Test 0x00000002 100% sure of x",
                                                       "Information Test 0x00000002 100% sure of x",
                                                       "Type8 Test 0x00000002 100% sure of x"}));
}

TEST_F(eventLogTest, entriesAreEchoedToStandardErrorOnlyWhenItIsATerminal) {
    // Opens a pseudo-terminal pair: the second descriptor is a terminal that stands in as standard
    // error, and whatever is echoed to it is read from `terminal`.
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(screen, 0);
    {
        redirectedStandardError toTerminal(screen);
        reportEvent(source, eventType::error, 1, {"a", "b"});
    }
    pollfd ready = {terminal, POLLIN, 0};
    // Waits up to 10 s for the echo to become readable.
    ASSERT_EQ(poll(&ready, 1, 10000), 1);
    char shown[512];
    ssize_t length = read(terminal, shown, sizeof shown);
    ASSERT_GT(length, 0);
    std::string echoed(shown, length);
    EXPECT_NE(echoed.find("Error Test 0x00000001 b before a"), std::string::npos) << echoed;
    close(screen);
    close(terminal);

    std::string file = root.path() + "/stderr.txt";
    // A regular file as standard error must get no echo, though the entry is still logged, so two
    // entries exist in the end.
    int plain = open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    {
        redirectedStandardError toFile(plain);
        reportEvent(source, eventType::error, 1, {"a", "b"});
    }
    close(plain);
    EXPECT_EQ(scratchRoot::readAll(file), "");
    EXPECT_EQ(root.events().size(), 2u);
}

TEST_F(eventLogTest, nothingIsReportedThroughANullSource) {
    // A null source is refused without crashing, both when reporting and when deregistering.
    EXPECT_FALSE(reportEvent(nullptr, eventType::error, 1, {}));
    EXPECT_FALSE(deregisterEventSource(nullptr));
}

// Every escape starts with a backslash, so a backslash of the text is escaped as well: then no
// text can print like another, and none can break the line for a reader that honours the Unicode
// line separators.
TEST(eventLog, oneLineTextIsOneLineAndUnambiguous) {
    struct escapeCase {
        std::string text;
        std::string line;
    };
    const escapeCase cases[] = {
        {"plain /srv/a b", "plain /srv/a b"},
        {"a\nb", "a\\nb"},
        {"a\\nb", "a\\\\nb"},
        {"C:\\rec\\x0A", "C:\\\\rec\\\\x0A"},
        {"\\", "\\\\"},
        {"tab\there\x1b[2J\x7f", "tab\\there\\x1B[2J\\x7F"},
        {"line\xe2\x80\xa8sep", "line\\u2028sep"},
        {"para\xe2\x80\xa9sep", "para\\u2029sep"},
        {"next\xc2\x85line", "next\\u0085line"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\u009B2J"},
        {"c1 \xc2\x80 to \xc2\x9f, not \xc2\xa0", "c1 \\u0080 to \\u009F, not \xc2\xa0"},
        {"Aufnahme-\xc3\xbc \xe2\x80\xa6 \xe2\x80", "Aufnahme-\xc3\xbc \xe2\x80\xa6 \xe2\x80"},
    };
    for (const escapeCase& c : cases) {
        EXPECT_EQ(oneLineText(c.text), c.line) << c.text;
    }
    // Each pair is a text and the escape it could be mistaken for, and they must print
    // differently.
    EXPECT_NE(oneLineText("a\\nb"), oneLineText("a\nb"));
    EXPECT_NE(oneLineText("\\u2028"), oneLineText("\xe2\x80\xa8"));
    EXPECT_NE(oneLineText("\\u009B"), oneLineText("\xc2\x9b"));
}
