// The directories page: rows built from the recorder's real logger.ini and real directories, the
// minutes check, the monitor elements, and a root chosen through the real directory dialog.

#include "tests/fixtures/recordingLog.h"
#include "tests/fixtures/writeDenied.h"
#include "wizardTesting.h"

#include <functional>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

namespace {

// One row as the user sees it and as the configuration will name it.
struct row {
    std::string label;
    std::string name;
    std::string dir;

    bool operator==(const row& other) const {
        return label == other.label && name == other.name && dir == other.dir;
    }
};

std::ostream& operator<<(std::ostream& out, const row& r) {
    return out << "{" << r.label << " | " << r.name << " | " << r.dir << "}";
}

class directoriesPageTest : public testing::Test {
protected:
    void writeLoggerIni(const std::string& content) { root.write("etc/logger.ini", content); }

    std::string recordings(const std::string& name, const std::vector<std::string>& children) {
        for (const std::string& child : children) {
            root.makeDirectories("recordings/" + name + "/" + child);
        }
        root.makeDirectories("recordings/" + name);
        return root / ("recordings/" + name);
    }

    static std::vector<row> rowsOf(const directoriesPage& page) {
        std::vector<row> rows;
        for (const channelRow& r : page.channels) {
            rows.push_back({r.check->GetLabelText().utf8_string(), r.name, r.dir});
            EXPECT_TRUE(r.check->GetValue()) << r.name << " starts ticked";
            EXPECT_EQ(r.minutes->GetValue(), "60") << r.name;
        }
        return rows;
    }

    // The page's monitor elements, indented as in the file.
    static std::string monitors(const directoriesPage& page) {
        wxXmlDocument document;
        document.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "qv-config"));
        page.writeConfiguration(document.GetRoot());
        wxStringOutputStream out;
        document.Save(out, 2);
        std::string text = out.GetString().utf8_string();
        return text.substr(text.find("?>\n") + 3);
    }

    static wxButton* chooseButton(directoriesPage& page) {
        return dynamic_cast<wxButton*>(page.FindWindow(1));
    }

    scratchRoot root;
};

std::string utf16WithBom(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

} // namespace

// The rows that the page builds from logger.ini and what lies below its LocalPath.
TEST_F(directoriesPageTest, rowsComeFromTheRecordersLoggerIni) {
    struct layoutCase {
        const char* name;
        std::function<std::string()> arrange; // writes logger.ini, returns the root
        std::function<std::vector<row>(const std::string& rootPath)> expected;
    };
    auto single = [](const std::string& r) {
        std::string name = r.substr(r.rfind('/') + 1);
        return std::vector<row>{{r + " (single channel)", name, r}};
    };
    auto channels = [](const std::vector<std::string>& children) {
        return [children](const std::string& r) {
            std::vector<row> rows = {{r + " (all channels)", r.substr(r.rfind('/') + 1), r}};
            for (const std::string& child : children) {
                rows.push_back({child, child, r + "/" + child});
            }
            return rows;
        };
    };
    auto localPath = [this](const std::string& path) {
        writeLoggerIni("[general]\nname=recorder\n[storage paths]\nLocalPath=" + path + "\n");
        return path;
    };
    const layoutCase cases[] = {
        {"one channel, its days named by eight digits",
         [&] {
             return localPath(recordings("studio", {"20240101", "20240102"}));
         },
         single},
        {"a directory of channels",
         [&] {
             return localPath(recordings("station", {"ch2", "ch1"}));
         },
         channels({"ch1", "ch2"})},
        {"one name without eight digits makes a directory of channels",
         [&] {
             return localPath(recordings("mixed", {"20240101", "notes"}));
         },
         channels({"20240101", "notes"})},
        {"hidden sub-directories give no row",
         [&] {
             return localPath(recordings("hidden", {".trash", "ch1", ".cache/x"}));
         },
         channels({"ch1"})},
        {"a hidden sub-directory does not spoil a single channel",
         [&] {
             return localPath(recordings("daily", {".trash", "20240101"}));
         },
         single},
        {"names are shown as they are, an \"&\" too",
         [&] {
             return localPath(recordings("R&D", {"rock&pop", "ch1"}));
         },
         channels({"ch1", "rock&pop"})},
        {"files give no row",
         [&] {
             std::string r = recordings("files", {"ch1"});
             root.write("recordings/files/take.au");
             return localPath(r);
         },
         channels({"ch1"})},
        {"no sub-directory at all", [&] { return localPath(recordings("empty", {})); }, single},
        {"a root whose own path holds eight digits",
         [&] {
             return localPath(recordings("rec20240101", {"ch1", "ch2"}));
         },
         single},
        {"a stale root that no longer exists", [&] { return localPath(root / "recordings/gone"); },
         single},
        {"a file written as UTF-16 with a byte-order mark",
         [&] {
             std::string r = recordings("wide", {"ch1"});
             writeLoggerIni(utf16WithBom("[storage paths]\r\nLocalPath=" + r + "\r\n"));
             return r;
         },
         channels({"ch1"})},
    };
    for (const layoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rootPath = c.arrange();
        wizardDriver w;
        EXPECT_EQ(w.dirs().rootPath->GetValue().utf8_string(), rootPath);
        EXPECT_TRUE(w.dirs().rootPath->HasFlag(wxTE_READONLY));
        EXPECT_EQ(rowsOf(w.dirs()), c.expected(rootPath));
    }
}

// Without a root the panel stays empty, not even headed, and the page passes without a monitor.
TEST_F(directoriesPageTest, withoutARootThereAreNoRows) {
    const char* const files[] = {nullptr, "", "[storage paths]\nRemotePath=/srv/rec\n",
                                 "[other]\nLocalPath=/srv/rec\n", "[storage paths]\nLocalPath=\n"};
    for (const char* file : files) {
        SCOPED_TRACE(file ? file : "no logger.ini");
        if (file) {
            writeLoggerIni(file);
        }
        wizardDriver w;
        EXPECT_TRUE(w.dirs().rootPath->IsEmpty());
        EXPECT_TRUE(w.dirs().channels.empty());
        EXPECT_EQ(w.dirs().channelGrid->GetItemCount(), 0u);
        EXPECT_TRUE(w.dirs().action());
        EXPECT_EQ(monitors(w.dirs()), "<qv-config/>\n");
    }
}

// Every ticked row needs whole minutes from 1 up to the largest 32-bit number; an unticked row is
// neither checked nor written. The first failing row is the one named.
TEST_F(directoriesPageTest, nextChecksTheMinutesOfEveryTickedRow) {
    writeLoggerIni("[storage paths]\nLocalPath=" + recordings("station", {"ch1", "ch2"}) + "\n");
    wizardDriver w;
    w.next();
    w.fillMail("mail.example.org");
    w.next();
    ASSERT_EQ(w.current(), &w.dirs());
    std::vector<channelRow> rows(w.dirs().channels.begin(), w.dirs().channels.end());
    ASSERT_EQ(rows.size(), 3u);

    struct minutesCase {
        const char* minutes[3];
        bool ticked[3];
        const char* message; // nullptr: passes
    };
    const minutesCase cases[] = {
        {{"60", "1", "2147483647"}, {true, true, true}, nullptr},
        {{"60", "0", "60"},
         {true, true, true},
         "Invalid value \"0\" for maximum silence interval of line ch1."},
        {{"-5", "60", "60"},
         {true, true, true},
         "Invalid value \"-5\" for maximum silence interval of line station."},
        {{"60", "60", "   "},
         {true, true, true},
         "Invalid value \"   \" for maximum silence interval of line ch2."},
        {{"10x", "0", "60"},
         {true, true, true},
         "Invalid value \"10x\" for maximum silence interval of line station."},
        {{"60", "", "60"},
         {true, true, true},
         "Invalid value \"\" for maximum silence interval of line ch1."},
        {{"60", "60", "2147483648"},
         {true, true, true},
         "Invalid value \"2147483648\" for maximum silence interval of line ch2."},
        {{"abc", "60", "0"}, {false, true, false}, nullptr},
        {{"0", "0", "0"}, {false, false, false}, nullptr},
    };
    for (const minutesCase& c : cases) {
        SCOPED_TRACE(std::string(c.minutes[0]) + "," + c.minutes[1] + "," + c.minutes[2]);
        for (int i = 0; i < 3; ++i) {
            rows[i].minutes->SetValue(c.minutes[i]);
            rows[i].check->SetValue(c.ticked[i]);
        }
        if (c.message == nullptr) {
            w.next();
            EXPECT_EQ(w.current(), &w.saver());
            w.back();
            continue;
        }
        wxTEST_DIALOG(w.next(), expectBox("Error", c.message));
        EXPECT_EQ(w.current(), &w.dirs());
        EXPECT_EQ(rows[0].minutes->GetValue(), c.minutes[0]) << "entries stay as typed";
    }
}

// One monitor per ticked row, in row order, with the 13 attributes in their order.
TEST_F(directoriesPageTest, writesOneMonitorPerTickedRow) {
    std::string r = recordings("station", {"ch1", "ch2"});
    writeLoggerIni("[storage paths]\nLocalPath=" + r + "\n");
    wizardDriver w;
    std::vector<channelRow> rows(w.dirs().channels.begin(), w.dirs().channels.end());
    rows[0].minutes->SetValue("+007");
    rows[1].check->SetValue(false);
    rows[2].minutes->SetValue("2147483647");
    EXPECT_EQ(monitors(w.dirs()), "<qv-config>\n" + monitorLine("station", r, "7") +
                                      monitorLine("ch2", r + "/ch2", "2147483647") +
                                      "</qv-config>\n");
}

// A folder named by bytes that are not valid UTF-8 cannot be named in qv.xml (the toolkit reads
// "caf\xE9" as "caf\xC3\xA9", another folder): its row is unticked and disabled, its tooltip says
// why, and every path written names the folder on disk, the real "caf\xC3\xA9" once.
TEST_F(directoriesPageTest, aFolderWhoseNameIsNoValidTextIsShownButNeverWritten) {
    const std::string latin1 = "caf\xE9";
    const std::string utf8 = "caf\xC3\xA9";
    std::string r = recordings("station", {latin1, utf8, "ch1"});
    writeLoggerIni("[storage paths]\nLocalPath=" + r + "\n");
    wizardDriver w;
    std::vector<channelRow> rows(w.dirs().channels.begin(), w.dirs().channels.end());
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::string> labels;
    for (const channelRow& row : rows) {
        labels.push_back(row.check->GetLabelText().utf8_string());
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{r + " (all channels)", utf8, "caf\xEF\xBF\xBD", "ch1"}));
    const channelRow& unnamed = rows[2];
    EXPECT_FALSE(unnamed.check->GetValue());
    EXPECT_FALSE(unnamed.check->IsEnabled());
    EXPECT_FALSE(unnamed.minutes->IsEnabled());
    EXPECT_EQ(unnamed.check->GetToolTipText().utf8_string(),
              "The name of " + r + "/caf\xEF\xBF\xBD" +
                  " is not valid UTF-8 text, so the configuration cannot name this folder. Rename "
                  "the folder to watch it on its own.");
    for (std::size_t i : {0u, 1u, 3u}) {
        EXPECT_TRUE(rows[i].check->GetValue() && rows[i].check->IsEnabled()) << labels[i];
    }
    EXPECT_TRUE(w.dirs().action());
    EXPECT_EQ(monitors(w.dirs()), "<qv-config>\n" + monitorLine("station", r, "60") +
                                      monitorLine(utf8, r + "/" + utf8, "60") +
                                      monitorLine("ch1", r + "/ch1", "60") + "</qv-config>\n");
}

// "Choose..." opens the real directory dialog; a chosen directory replaces every row, ticked and
// with 60 minutes again; a cancelled dialog changes nothing.
TEST_F(directoriesPageTest, choosingADirectoryRebuildsTheRows) {
    std::string first = recordings("first", {"ch1"});
    std::string second = recordings("second", {"a", "b"});
    writeLoggerIni("[storage paths]\nLocalPath=" + first + "\n");
    wizardDriver w;
    w.next();
    w.fillMail("mail.example.org");
    w.next();
    w.dirs().channels.back().minutes->SetValue("15");
    w.dirs().channels.front().check->SetValue(false);

    wxTEST_DIALOG(guiTest::click(chooseButton(w.dirs())),
                  wxExpectModal<wxDirDialog>("", wxID_CANCEL));
    EXPECT_EQ(w.dirs().rootPath->GetValue().utf8_string(), first);
    EXPECT_EQ(w.dirs().channels.back().minutes->GetValue(), "15");
    EXPECT_FALSE(w.dirs().channels.front().check->GetValue());

    guiTest::driveNextModal<wxDirDialog>([&](wxDirDialog& dialog) {
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_EQ(dialog.GetMessage(), "Select the directory to monitor for recordings");
        EXPECT_TRUE(dialog.HasFlag(wxDD_DIR_MUST_EXIST));
        EXPECT_EQ(wxGetTopLevelParent(dialog.GetParent()), w.wizard());
        guiTest::chooseDirectory(dialog, second);
    });
    guiTest::click(chooseButton(w.dirs()));
    EXPECT_EQ(w.dirs().rootPath->GetValue().utf8_string(), second);
    EXPECT_EQ(rowsOf(w.dirs()), (std::vector<row>{{second + " (all channels)", "second", second},
                                                  {"a", "a", second + "/a"},
                                                  {"b", "b", second + "/b"}}));
    EXPECT_EQ(w.current(), &w.dirs());
}

// A root that is missing or cannot be read gives its one row, and the toolkit does not complain
// to the user about it.
TEST_F(directoriesPageTest, aMissingOrUnreadableRootGivesItsRowWithoutAToolkitMessage) {
    std::string locked = recordings("locked", {"ch1", "ch2"});
    std::string gone = root / "recordings/gone";
    wizardDriver w;
    ::chmod(root.path().c_str(), 0755);
    for (const std::string& r : {gone, locked}) {
        SCOPED_TRACE(r);
        recordingLog log;
        {
            writeDenied unreadable(locked, 0);
            w.dirs().rootPath->SetValue(r);
            w.dirs().refreshChannels();
        }
        EXPECT_EQ(log.messages, std::vector<std::string>());
        std::string name = r.substr(r.rfind('/') + 1);
        EXPECT_EQ(rowsOf(w.dirs()), (std::vector<row>{{r + " (single channel)", name, r}}));
    }
}
