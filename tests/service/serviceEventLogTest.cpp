/*
 * Tests how the service host reports to the event log. Creating a host registers its event source
 * as registry values, kept as files under the scratch root, and each writer then appends one
 * entry: type, source, event number in hex, and the message text with its insertion strings. If
 * registration fails, the host says so once on the debugger output and every report goes there as
 * a "Could not log" line instead. writeCases drives both paths with the same calls, so each call
 * has an expected entry and an expected fallback. The last tests check that line breaks and
 * control characters are escaped on both outputs, so one report can never look like more than one.
 */
#include "service/serviceMessages.h"
#include "service/serviceSupportImpl.h"
#include "support/modulePath.h"
#include "tests/fixtures/scratchRoot.h"

#include <boost/function.hpp>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The registry key of the event source, joined onto the scratch root; each value under it is a
// file holding the value's type on the first line and its data on the next.
const char* const sourceKey =
    "/var/lib/registry/HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Services/EventLog/Application/"
    "Quorvel";

// One call of the host's writing functions, with the entry it writes to the event log and the
// text it writes to the debugger output when there is no event log.
struct writeCase {
    const char* what;
    // Takes the host as an argument, so one table can run against a host whose registration
    // succeeded and against one whose registration failed.
    boost::function<void(serviceSupport::impl&)> write;
    // The line root.events() should hold for this call: type word, source, event number as eight
    // hex digits, then the message text.
    const char* entry;
    // In the fallback the event number is signed decimal: 0xC0000003 read as a signed 32-bit value
    // is 3221225475 - 4294967296 = -1073741821.
    const char* fallback;
};

// Built once on first use and then shared by both tests that walk it.
const std::vector<writeCase>& writeCases() {
    typedef serviceSupport::impl host;
    static const std::vector<writeCase> cases = {
        {"start event", [](host& h) { h.logEvent(eventType::information, 1); },
         "Information Quorvel 0x00000001 Started up successfully.", "Could not log message: 1\n"},
        {"failed start",
         [](host& h) { h.logEvent(eventType::error, serviceMessage::serviceInitFailed); },
         "Error Quorvel 0xC0000003 Could not initialize the service.",
         "Could not log message: -1073741821\n"},
        {"error text", [](host& h) { h.logError("Configuration file format error"); },
         "Error Quorvel 0xC0000064 Error: Configuration file format error.",
         "Could not log error: Configuration file format error\n"},
        // A text's own line end is no part of the one line it becomes; line breaks inside it
        // stay visible.
        {"mail failure ending in a line feed",
         [](host& h) {
             // The trailing line feed is dropped from both the entry and the fallback line, and
             // the entry gets its closing period after the text.
             h.logError("SMTP (smtp://mail.example.org:25) failed: Couldn't connect to server\n");
         },
         "Error Quorvel 0xC0000064 Error: SMTP (smtp://mail.example.org:25) failed: Couldn't "
         "connect to server.",
         "Could not log error: SMTP (smtp://mail.example.org:25) failed: Couldn't connect to "
         "server\n"},
        {"line breaks inside and at the end", [](host& h) { h.logError("first\nsecond\r\n\n"); },
         "Error Quorvel 0xC0000064 Error: first\\nsecond.",
         "Could not log error: first\\nsecond\n"},
        {"only line feeds", [](host& h) { h.logWarning("\n\n"); },
         "Warning Quorvel 0x800000C8 Warning: .", "Could not log warning: \n"},
        {"information ending in CR LF", [](host& h) { h.logInformation("Units started\r\n"); },
         "Information Quorvel 0x0000012C Units started.",
         "Could not log information message: Units started\n"},
        {"warning text", [](host& h) { h.logWarning("Disk nearly full"); },
         "Warning Quorvel 0x800000C8 Warning: Disk nearly full.",
         "Could not log warning: Disk nearly full\n"},
        {"information text", [](host& h) { h.logInformation("Units started"); },
         "Information Quorvel 0x0000012C Units started.",
         "Could not log information message: Units started\n"},
        {"recovery with one string", [](host& h) { h.log(301, {"/srv/rec/studio 1"}); },
         "Success Quorvel 0x0000012D Audio has been received in /srv/rec/studio 1.",
         "Could not log message 301: /srv/rec/studio 1\n"},
        {"fault with two strings",
         [](host& h) {
             // Each insertion string fills its own place in the message. The fallback has no
             // message text, so it joins the strings with "; ".
             h.log(serviceMessage::noAudio, {"/srv/rec", "2 hours, 5 minutes"});
         },
         "Error Quorvel 0xC0000065 No audio is being received in /srv/rec (and hasn't been for 2 "
         "hours, 5 minutes).",
         "Could not log message -1073741723: /srv/rec; 2 hours, 5 minutes\n"},
        {"writability fault", [](host& h) { h.log(serviceMessage::notWritable, {"/srv/rec"}); },
         "Error Quorvel 0xC0000066 The directory /srv/rec is not writable.",
         "Could not log message -1073741722: /srv/rec\n"},
        {"configuration not loaded",
         [](host& h) {
             // The strings are kept exactly as given, spaces and all.
             h.log(serviceMessage::configurationNotLoaded,
                   {"/etc/Quorvel/qv.xml", "its elements nest deeper than 100 levels"});
         },
         "Error Quorvel 0xC0000067 The configuration file /etc/Quorvel/qv.xml cannot be loaded: "
         "its elements nest deeper than 100 levels.",
         "Could not log message -1073741721: /etc/Quorvel/qv.xml; its elements nest deeper than "
         "100 levels\n"},
        {"event without strings", [](host& h) { h.log(serviceMessage::writableAgain, {}); },
         "Success Quorvel 0x0000012E The directory %1 is writable again.",
         "Could not log message 302: \n"},
    };
    // The order of the table is the order the entries are expected in.
    return cases;
}

// Source registration happens inside this constructor, which the next test checks with no further
// call.
serviceSupport::impl* newHost() {
    return new serviceSupport::impl("Quorvel", serviceSupport::factoryType());
}

} // namespace

// Registration alone must leave nothing on the debugger output.
TEST(serviceEventLog, registeringTheSourceWritesItsTwoRegistryValues) {
    scratchRoot root;
    std::unique_ptr<serviceSupport::impl> host(newHost());
    std::string key = root.path() + sourceKey;
    // The message file value is an expandable string naming this module's own path, modulePath().
    EXPECT_EQ(scratchRoot::readAll(key + "/EventMessageFile"),
              std::string("REG_EXPAND_SZ\n") + modulePath());
    EXPECT_EQ(scratchRoot::readAll(key + "/TypesSupported"), "REG_DWORD\n5");
    EXPECT_EQ(root.debugOutput(), "");
}

// Compares the whole sequence, so every call must add exactly one entry, in call order.
TEST(serviceEventLog, everyWriterPutsItsTextWithTheInsertionStringsIntoOneEntry) {
    scratchRoot root;
    std::unique_ptr<serviceSupport::impl> host(newHost());
    std::vector<std::string> expected;
    for (const writeCase& c : writeCases()) {
        c.write(*host);
        expected.push_back(c.entry);
    }
    // Escaping runs on the message text: the table's "first\nsecond" row shows the inner line
    // break written as backslash and n.
    EXPECT_EQ(root.events(), expected);
    EXPECT_EQ(root.debugOutput(), "");
}

TEST(serviceEventLog, withoutTheEventSourceEveryReportGoesToTheDebuggerOutput) {
    scratchRoot root;
    // A file where the registry's folder must be: the source cannot be registered.
    std::filesystem::create_directories(root.path() + "/var/lib/registry");
    std::ofstream(root.path() + "/var/lib/registry/HKEY_LOCAL_MACHINE") << "not a folder";
    std::unique_ptr<serviceSupport::impl> host(newHost());
    // Written once, during construction, before any report.
    std::string expected = "Logging subsystem initialization failed. Continuing without it.\n";
    for (const writeCase& c : writeCases()) {
        c.write(*host);
        expected += c.fallback;
    }
    // The host is destroyed before the output is read, so the check also proves that teardown
    // writes nothing more.
    host.reset();
    EXPECT_EQ(root.debugOutput(), expected);
    // When registration fails, no log file is created at all.
    EXPECT_FALSE(std::filesystem::exists(root.eventLogFile()));
}

// The source registers, so a failed write must fall back for that one report and print no notice
// of failed initialization.
TEST(serviceEventLog, anEventLogThatCannotBeWrittenFallsBackPerReport) {
    scratchRoot root;
    std::unique_ptr<serviceSupport::impl> host(newHost());
    // This first report creates the log file, so the remove below has a file to delete.
    host->logError("written");
    // A folder where the log file must be.
    std::filesystem::remove(root.eventLogFile());
    // A folder takes the log file's place, so the next append fails.
    std::filesystem::create_directories(root.eventLogFile());
    host->logError("not written");
    EXPECT_EQ(root.debugOutput(), "Could not log error: not written\n");
}

TEST(serviceEventLog, lineBreaksInInsertionStringsCannotForgeAnotherEntry) {
    scratchRoot root;
    std::unique_ptr<serviceSupport::impl> host(newHost());
    host->log(serviceMessage::notWritable,
              {"/srv/a\r\n2024-01-31 12:00:00 Information Quorvel 0x00000001 Started up"});
    host->logError("tab\there\x1b[2J");
    // A name may hold a backslash and "n", or a Unicode line separator.
    host->log(serviceMessage::audioReceived,
              {"/srv/b\\n2024-01-31 12:00:00 Error Quorvel 0xC0000064 Error: forged"});
    host->log(serviceMessage::audioReceived, {"/srv/c\xe2\x80\xa8"
                                              "Error: forged"});
    // A name that ends in a line feed keeps it: it names another directory than the name without.
    host->log(serviceMessage::notWritable, {"/srv/d\n"});
    // The line feed ending /srv/d is kept as \n: only the message text loses its trailing line
    // end, never an insertion string.
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{
                  "Error Quorvel 0xC0000066 The directory /srv/a\\r\\n2024-01-31 12:00:00 "
                  "Information Quorvel 0x00000001 Started up is not writable.",
                  "Error Quorvel 0xC0000064 Error: tab\\there\\x1B[2J.",
                  "Success Quorvel 0x0000012D Audio has been received in /srv/b\\\\n2024-01-31 "
                  "12:00:00 Error Quorvel 0xC0000064 Error: forged.",
                  "Success Quorvel 0x0000012D Audio has been received in "
                  "/srv/c\\u2028Error: forged.",
                  "Error Quorvel 0xC0000066 The directory /srv/d\\n is not writable."}));
}

// The fallback lines must be escaped in the same way as the entries.
TEST(serviceEventLog, lineBreaksStayEscapedInTheDebuggerOutputToo) {
    scratchRoot root;
    std::filesystem::create_directories(root.path() + "/var/lib/registry");
    std::ofstream(root.path() + "/var/lib/registry/HKEY_LOCAL_MACHINE") << "not a folder";
    std::unique_ptr<serviceSupport::impl> host(newHost());
    host->logError("one\ntwo");
    // The line break is escaped inside the first string, and the two strings are still joined with
    // "; ".
    host->log(serviceMessage::noAudio, {"a\nb", "c"});
    EXPECT_EQ(root.debugOutput(), "Logging subsystem initialization failed. Continuing without "
                                  "it.\nCould not log error: one\\ntwo\n"
                                  "Could not log message -1073741723: a\\nb; c\n");
}
