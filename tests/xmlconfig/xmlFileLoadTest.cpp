#include "xmlconfig/xmlFileLoad.h"

#include "tests/fixtures/recordingLog.h"
#include "tests/fixtures/scratchFolder.h"
#include "xmlText.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/log.h>

// Each way a file fails to load is named, as a phrase that completes "cannot be loaded: ...",
// and the parser's own words about a broken text are part of it instead of a log message.
TEST(loadXmlFile, namesTheReasonAndLogsNothing) {
    scratchFolder folder;
    folder.write("broken.xml", "<a>\n<b></a>");
    folder.write("empty.xml", "");
    folder.makeDirectories("folder.xml");
    folder.write("secret.xml", "<a/>");
    ::chmod((folder / "secret.xml").c_str(), 0);
    std::string deep;
    for (int i = 0; i < 101; ++i) {
        deep += "<a>";
    }
    folder.write("deep.xml", deep);
    folder.write("long.xml", "<a>" + std::string(16385, '.') + "</a>");
    struct loadCase {
        const char* file;
        int error;
        std::string reason;
    };
    std::vector<loadCase> cases = {
        {"missing.xml", ENOENT, "the file does not exist"},
        {"folder.xml", EISDIR, "it is a folder, not a file"},
        {"broken.xml", 0,
         "it is not well-formed XML (XML parsing error: 'mismatched tag' at line 2)"},
        {"empty.xml", 0,
         "it is not well-formed XML (XML parsing error: 'no element found' at line 1)"},
        {"deep.xml", 0, "its elements nest deeper than 100 levels"},
        {"long.xml", 0, "it holds a text or a piece of markup longer than 16384 bytes"},
    };
    if (::geteuid() != 0) {
        // Root reads every file.
        cases.push_back(
            {"secret.xml", EACCES, "there is no permission to read it (Permission denied)"});
    }
    recordingLog log;
    for (const loadCase& c : cases) {
        SCOPED_TRACE(c.file);
        wxXmlDocument document;
        ASSERT_TRUE(parseXml(document, "<earlier/>"));
        fileLoadResult result = loadXmlFile(document, folder / c.file);
        EXPECT_FALSE(result.loaded);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(document.GetRoot(), nullptr) << "nothing of before stays";
    }
    EXPECT_EQ(log.messages, std::vector<std::string>());
}

// Where logging is switched off the reason is the same, and logging stays off afterwards.
TEST(loadXmlFile, namesTheParsersComplaintAlsoWhereLoggingIsOff) {
    scratchFolder folder;
    folder.write("broken.xml", "<a><b></a>");
    wxXmlDocument document;
    wxLogNull quiet;
    EXPECT_EQ(loadXmlFile(document, folder / "broken.xml").reason,
              "it is not well-formed XML (XML parsing error: 'mismatched tag' at line 1)");
    EXPECT_FALSE(wxLog::IsEnabled());
}

TEST(loadXmlFile, loadsAWellFormedFile) {
    scratchFolder folder;
    folder.write("good.xml",
                 "<?xml version=\"1.0\"?>\n<qv-config port=\"25\"><monitor/></qv-config>");
    wxXmlDocument document;
    fileLoadResult result = loadXmlFile(document, folder / "good.xml");
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(xmlText(document), "<qv-config port=\"25\"><monitor/></qv-config>\n");
}

// The service loads on a thread of its own: the complaint is caught there as well, and nothing is
// left waiting for the main thread's log.
TEST(loadXmlFile, namesTheParsersComplaintOnAnotherThread) {
    scratchFolder folder;
    folder.write("broken.xml", "<a><b></a>");
    recordingLog log;
    fileLoadResult result;
    std::thread loader([&] {
        wxXmlDocument document;
        result = loadXmlFile(document, folder / "broken.xml");
    });
    loader.join();
    EXPECT_EQ(result.reason,
              "it is not well-formed XML (XML parsing error: 'mismatched tag' at line 1)");
    wxLog::FlushActive();
    EXPECT_EQ(log.messages, std::vector<std::string>());
}
