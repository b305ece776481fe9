// The directories page: rows built from the recorder's real logger.ini and real directories, the
// minutes check, the monitor elements, and a root chosen through the real directory dialog.

#include "tests/fixtures/recordingLog.h"
#include "tests/fixtures/utf8Sequences.h"
#include "tests/fixtures/writeDenied.h"
#include "wizardTesting.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlFileLoad.h"
#include "xmlconfig/xmlFileSave.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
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

    // The rows as the list shows them (through the list's own model), each ticked with 60.
    static std::vector<row> rowsOf(const directoriesPage& page) {
        std::vector<row> rows;
        wxDataViewModel* shown = page.channelView->GetModel();
        for (const channelRow& r : page.channels()) {
            const wxDataViewItem item =
                static_cast<wxDataViewVirtualListModel*>(shown)->GetItem(rows.size());
            wxVariant label;
            wxVariant ticked;
            wxVariant minutes;
            shown->GetValue(label, item, channelList::labelColumn);
            shown->GetValue(ticked, item, channelList::tickColumn);
            shown->GetValue(minutes, item, channelList::minutesColumn);
            rows.push_back({label.GetString().utf8_string(), r.name, r.dir});
            EXPECT_TRUE(ticked.GetBool()) << r.name << " starts ticked";
            EXPECT_TRUE(shown->IsEnabled(item, channelList::tickColumn)) << r.name;
            EXPECT_EQ(minutes.GetString(), "60") << r.name;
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
        {"a file written as UTF-8 with a byte-order mark",
         [&] {
             std::string r = recordings("caf\xC3\xA9", {"ch1"});
             writeLoggerIni("\xEF\xBB\xBF[storage paths]\nLocalPath=" + r + "\n");
             return r;
         },
         channels({"ch1"})},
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
        EXPECT_FALSE(w.dirs().unnameableNotice->IsShown()) << "every folder can be named";
    }
}

// Thousands of channels make no window each: the page holds as many windows for a root of 2000
// channels as for a root of two, every channel still with its row. (A window per row made the
// toolkit's layout take minutes, without a repaint, and Cancel waited for it.)
TEST_F(directoriesPageTest, thousandsOfChannelsMakeNoWindowPerFolder) {
    std::function<std::size_t(wxWindow*)> windowsBelow = [&](wxWindow* parent) {
        std::size_t count = 0;
        for (wxWindow* child : parent->GetChildren()) {
            count += 1 + windowsBelow(child);
        }
        return count;
    };
    std::vector<std::size_t> windows;
    for (int channels : {2, 2000}) {
        SCOPED_TRACE(channels);
        std::vector<std::string> names;
        for (int i = 1; i <= channels; ++i) {
            names.push_back("ch" + std::to_string(i));
        }
        writeLoggerIni("[storage paths]\nLocalPath=" +
                       recordings("station" + std::to_string(channels), names) + "\n");
        wizardDriver w;
        EXPECT_EQ(w.dirs().channels().size(), static_cast<std::size_t>(channels) + 1);
        EXPECT_EQ(w.dirs().channels().back().name, "ch" + std::to_string(channels > 9 ? 999 : 2));
        windows.push_back(windowsBelow(&w.dirs()));
    }
    EXPECT_EQ(windows[0], windows[1]);
}

// Without a root the list stays empty, not even headed, and the page passes without a monitor; in
// its place the page says which file was looked at and what was not found in it, and the toolkit
// does not complain about the file on its own.
TEST_F(directoriesPageTest, withoutARootThePageSaysWhatWasNotFound) {
    struct emptyCase {
        const char* file; // nullptr: no logger.ini; "/": a folder of that name
        const char* finding;
    };
    const emptyCase cases[] = {
        {nullptr, "it does not exist"},
        {"", "it has no section [storage paths]"},
        {"[other]\nLocalPath=/srv/rec\n", "it has no section [storage paths]"},
        {"[storage paths]\nRemotePath=/srv/rec\n",
         "its section [storage paths] has no key LocalPath"},
        {"[storage paths]\nLocalPath=\n", "its key LocalPath is empty"},
        {"/", "it is a folder, not a file"},
        {"[storage paths]\nLocalPath=/srv/rec\n", "it cannot be read (Permission denied)"},
    };
    for (const emptyCase& c : cases) {
        SCOPED_TRACE(c.finding);
        scratchRoot caseRoot;
        const std::string ini = caseRoot / "etc/logger.ini";
        caseRoot.writeCase("etc/logger.ini", c.file);
        const bool unreadable = std::string(c.finding).find("read") != std::string::npos;
        ::chmod(caseRoot.path().c_str(), 0755);
        recordingLog log;
        std::unique_ptr<writeDenied> denied;
        if (unreadable) {
            denied = std::make_unique<writeDenied>(caseRoot / "etc", 0);
        }
        wizardDriver w;
        denied.reset();
        EXPECT_EQ(log.messages, std::vector<std::string>());
        directoriesPage& page = w.dirs();
        EXPECT_TRUE(page.rootPath->IsEmpty());
        EXPECT_TRUE(page.channels().empty());
        EXPECT_FALSE(page.channelView->IsShown()) << "not even the headings are shown";
        const std::string reason =
            "the recorder's settings file " + ini + " names none, as " + c.finding;
        wxString notice = page.emptyNotice->GetLabel();
        notice.Replace("\n", "");
        EXPECT_TRUE(page.emptyNotice->IsShown());
        EXPECT_EQ(notice.utf8_string(),
                  "No folder is listed: " + reason +
                      ". The recorder names the folder of its recordings there, by the key "
                      "LocalPath of the section [storage paths]. Choose that folder with "
                      "\"Choose...\".");
        EXPECT_EQ(page.whyNothingIsWatched().utf8_string(),
                  "No folder would be watched: no folder was chosen, and " + reason + ".");
        EXPECT_TRUE(page.action());
        EXPECT_EQ(monitors(page), "<qv-config/>\n");
    }
}

// Once a folder is chosen, the page lists it and no longer says why it listed none.
TEST_F(directoriesPageTest, aChosenFolderReplacesWhatWasNotFound) {
    const std::string station = recordings("station", {"ch1"});
    wizardDriver w;
    w.goToDirectories();
    ASSERT_TRUE(w.dirs().emptyNotice->IsShown());
    w.chooseRoot(station);
    EXPECT_EQ(w.dirs().channels().size(), 2u);
    EXPECT_FALSE(w.dirs().emptyNotice->IsShown());
    EXPECT_TRUE(w.dirs().channelView->IsShown());
    EXPECT_EQ(w.dirs().whyNothingIsWatched(), "");
}

// Every ticked row needs whole minutes from 1 up to the largest 32-bit number; an unticked row is
// neither checked nor written. The first failing row is the one named.
TEST_F(directoriesPageTest, nextChecksTheMinutesOfEveryTickedRow) {
    writeLoggerIni("[storage paths]\nLocalPath=" + recordings("station", {"ch1", "ch2"}) + "\n");
    wizardDriver w;
    w.goToDirectories();
    ASSERT_EQ(w.current(), &w.dirs());
    ASSERT_EQ(w.dirs().channels().size(), 3u);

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
        for (std::size_t i = 0; i < 3; ++i) {
            w.dirs().setMinutes(i, c.minutes[i]);
            w.dirs().tick(i, c.ticked[i]);
        }
        if (c.message == nullptr) {
            w.next();
            EXPECT_EQ(w.current(), &w.saver());
            w.back();
            continue;
        }
        wxTEST_DIALOG(w.next(), expectBox("Error", c.message));
        EXPECT_EQ(w.current(), &w.dirs());
        EXPECT_EQ(w.dirs().channels()[0].minutes, c.minutes[0]) << "entries stay as typed";
    }
}

// One monitor per ticked row, in row order, with the 13 attributes in their order.
TEST_F(directoriesPageTest, writesOneMonitorPerTickedRow) {
    std::string r = recordings("station", {"ch1", "ch2"});
    writeLoggerIni("[storage paths]\nLocalPath=" + r + "\n");
    wizardDriver w;
    w.dirs().setMinutes(0, "+007");
    w.dirs().tick(1, false);
    w.dirs().setMinutes(2, "2147483647");
    EXPECT_EQ(monitors(w.dirs()), "<qv-config>\n" + monitorLine("station", r, "7") +
                                      monitorLine("ch2", r + "/ch2", "2147483647") +
                                      "</qv-config>\n");
}

// A row as the user sees it in the list: its label, whether its tick and minutes can be changed,
// and what pointing at it shows.
struct shownRow {
    std::string label;
    bool ticked;
    bool enabled;
    std::string toolTip;

    bool operator==(const shownRow& other) const {
        return label == other.label && ticked == other.ticked && enabled == other.enabled &&
               toolTip == other.toolTip;
    }
};

std::ostream& operator<<(std::ostream& out, const shownRow& r) {
    return out << "{" << r.label << (r.ticked ? " ticked" : "") << (r.enabled ? "" : " disabled")
               << " | " << r.toolTip << "}";
}

std::vector<shownRow> shown(directoriesPage& page) {
    std::vector<shownRow> rows;
    wxDataViewModel* model = page.channelView->GetModel();
    for (std::size_t i = 0; i < page.channels().size(); ++i) {
        const channelRow& r = page.channels()[i];
        const wxDataViewItem item =
            static_cast<wxDataViewVirtualListModel*>(model)->GetItem(static_cast<unsigned>(i));
        bool enabled = model->IsEnabled(item, channelList::tickColumn) &&
                       model->IsEnabled(item, channelList::minutesColumn);
        // A disabled row takes no change.
        EXPECT_EQ(page.tick(i, !r.ticked), enabled) << r.label;
        page.tick(i, !r.ticked);
        EXPECT_EQ(page.setMinutes(i, "5"), enabled) << r.label;
        page.setMinutes(i, "60");
        rows.push_back(
            {r.label.utf8_string(), r.ticked, enabled, page.rowToolTip(i).utf8_string()});
    }
    return rows;
}

const std::string notValidText = " is not valid UTF-8 text, so the configuration cannot name this "
                                 "folder. Rename the folder to watch it";

// A folder named by bytes that are not valid UTF-8 cannot be named in qv.xml (the toolkit reads
// "caf\xE9" as "caf\xC3\xA9", another folder): its row is unticked and disabled, its tooltip says
// why, the page says so in words, and every path written names the folder on disk, the real
// "caf\xC3\xA9" once.
TEST_F(directoriesPageTest, aFolderWhoseNameIsNoValidTextIsShownButNeverWritten) {
    const std::string latin1 = "caf\xE9";
    const std::string utf8 = "caf\xC3\xA9";
    std::string r = recordings("station", {latin1, utf8, "ch1"});
    writeLoggerIni("[storage paths]\nLocalPath=" + r + "\n");
    wizardDriver w;
    EXPECT_EQ(shown(w.dirs()), (std::vector<shownRow>{{r + " (all channels)", true, true, ""},
                                                      {utf8, true, true, ""},
                                                      {"caf\xEF\xBF\xBD", false, false,
                                                       "The name of " + r + "/caf\xEF\xBF\xBD" +
                                                           notValidText + " on its own."},
                                                      {"ch1", true, true, ""}}));
    EXPECT_TRUE(w.dirs().unnameableNotice->IsShown());
    EXPECT_TRUE(w.dirs().unnameableNotice->GetLabel().StartsWith("1 folder is greyed out and will "
                                                                 "not be watched"));
    EXPECT_TRUE(w.dirs().action());
    EXPECT_EQ(monitors(w.dirs()), "<qv-config>\n" + monitorLine("station", r, "60") +
                                      monitorLine(utf8, r + "/" + utf8, "60") +
                                      monitorLine("ch1", r + "/ch1", "60") + "</qv-config>\n");
    EXPECT_EQ(w.dirs().whyNothingIsWatched(), "");
}

// A name with a character that XML cannot carry is treated the same way, instead of the commit
// refusing the whole file and leaving the user to find the row.
TEST_F(directoriesPageTest, aFolderNameWithAControlCharacterIsShownButNeverWritten) {
    std::string r = recordings("station", {"ch\x01name", "ch1", "tab\tname"});
    writeLoggerIni("[storage paths]\nLocalPath=" + r + "\n");
    wizardDriver w;
    EXPECT_EQ(shown(w.dirs()),
              (std::vector<shownRow>{
                  {r + " (all channels)", true, true, ""},
                  {"ch\xEF\xBF\xBDname", false, false,
                   "The name of " + r +
                       "/ch\xEF\xBF\xBDname holds the character U+0001, which an XML file cannot "
                       "carry, so the configuration cannot name this folder. Rename the folder "
                       "to watch it on its own."},
                  {"ch1", true, true, ""},
                  // A tab is carried: it is shown as a mark of its own, not that of a byte
                  // that is no text, and the row says what the mark stands for.
                  {"tab\\tname", true, true, "In this folder's path, \\t stands for a tab."}}));
    EXPECT_TRUE(w.dirs().unnameableNotice->IsShown());
    EXPECT_EQ(monitors(w.dirs()), "<qv-config>\n" + monitorLine("station", r, "60") +
                                      monitorLine("ch1", r + "/ch1", "60") +
                                      monitorLine("tab&#x9;name", r + "/tab&#x9;name", "60") +
                                      "</qv-config>\n");
}

// Folders named by the byte sequences at the edges of UTF-8, made for real: every name that is
// UTF-8 as RFC 3629 defines it is ticked and written, and the saved file loads with the service's
// loader and names each folder by its bytes on disk; every other name, also those the C library
// decodes (U+110000, leads F5 to F7, five- and six-byte forms), is greyed out with the reason, so
// that no row is ever written with a name that breaks the file.
TEST_F(directoriesPageTest, onlyFoldersNamedInUtf8AreWritten) {
    std::vector<std::string> names;
    for (const utf8Sequence& s : utf8Sequences()) {
        names.push_back("ch" + s.bytes);
    }
    const std::string r = recordings("station", names);
    writeLoggerIni("[storage paths]\nLocalPath=" + r + "\n");
    wizardDriver w;
    const std::vector<shownRow> rows = shown(w.dirs());
    ASSERT_EQ(rows.size(), names.size() + 1);
    EXPECT_TRUE(rows[0].enabled && rows[0].ticked) << rows[0];
    std::size_t greyed = 0;
    for (const utf8Sequence& s : utf8Sequences()) {
        SCOPED_TRACE(s.name);
        // Every byte that belongs to no character shows as U+FFFD.
        std::string label = "ch";
        for (char byte : s.bytes) {
            label += s.code != 0 || static_cast<unsigned char>(byte) < 0x80 ? std::string(1, byte)
                                                                            : "\xEF\xBF\xBD";
        }
        auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const shownRow& row) { return row.label == label; });
        ASSERT_NE(found, rows.end()) << label;
        if (s.code != 0) {
            EXPECT_TRUE(found->enabled && found->ticked) << *found;
            EXPECT_EQ(found->toolTip, "");
            continue;
        }
        ++greyed;
        EXPECT_FALSE(found->enabled || found->ticked) << *found;
        EXPECT_EQ(found->toolTip, "The name of " + r + "/" + label + notValidText + " on its own.");
    }
    EXPECT_EQ(w.dirs().unnameableNotice->GetLabel().BeforeFirst(':'),
              std::to_string(greyed) + " folders are greyed out and will not be watched");

    wxXmlDocument written;
    written.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "qv-config"));
    w.dirs().writeConfiguration(written.GetRoot());
    const std::string path = root / "etc/Quorvel/qv.xml";
    fileSaveResult saved = saveXmlFile(written, path);
    ASSERT_TRUE(saved.saved) << saved.reason;
    wxXmlDocument loaded;
    fileLoadResult load = loadXmlFile(loaded, path);
    ASSERT_TRUE(load.loaded) << load.reason;
    std::vector<std::string> dirs;
    for (wxXmlNode* monitor = loaded.GetRoot()->GetChildren(); monitor != nullptr;
         monitor = monitor->GetNext()) {
        const std::string dir = xmlAttribute(monitor, "dir").asString();
        EXPECT_EQ(xmlAttribute(monitor, "name").asString(), dir.substr(dir.rfind('/') + 1));
        dirs.push_back(dir);
    }
    std::vector<std::string> expected = {r};
    for (const utf8Sequence& s : utf8Sequences()) {
        if (s.code != 0) {
            expected.push_back(r + "/ch" + s.bytes);
        }
    }
    std::sort(dirs.begin(), dirs.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dirs, expected);
    for (const std::string& dir : dirs) {
        EXPECT_TRUE(std::filesystem::is_directory(dir)) << "the folder on disk: " << dir;
    }
}

// The root named by logger.ini in the recorder's own 8-bit code page: it and every channel below
// it are listed by the bytes on disk, never by the UTF-8 twin that the text would name, and all
// of them are disabled with the reason; the page says so and the page would watch nothing.
TEST_F(directoriesPageTest, aRootWhoseNameIsNoValidTextIsListedByItsBytes) {
    struct rootCase {
        const char* name;
        std::vector<std::string> channels;
        std::vector<std::string> expectedLabels; // after the root's row
        const char* rootLayout;
    };
    const rootCase cases[] = {
        {"a directory of channels", {"ch2", "ch1"}, {"ch1", "ch2"}, " (all channels)"},
        {"a single channel", {"20240101", "20240102"}, {}, " (single channel)"},
    };
    for (const rootCase& c : cases) {
        SCOPED_TRACE(c.name);
        scratchRoot scratch;
        const std::string r = scratch / "caf\xE9root";
        for (const std::string& channel : c.channels) {
            scratch.makeDirectories("caf\xE9root/" + channel);
        }
        // The twin that the text "café" names in UTF-8.
        scratch.makeDirectories("caf\xC3\xA9root/twin");
        scratch.write("etc/logger.ini", "[storage paths]\r\nLocalPath=" + r + "\r\n");
        wizardDriver w;
        EXPECT_EQ(w.dirs().root(), r);
        const std::string readable = scratch / "caf\xEF\xBF\xBDroot";
        EXPECT_EQ(w.dirs().rootPath->GetValue().utf8_string(), readable);

        std::vector<shownRow> expected = {{readable + c.rootLayout, false, false,
                                           "The name of " + readable + notValidText + "."}};
        for (const std::string& label : c.expectedLabels) {
            expected.push_back({label, false, false,
                                "The path " + readable + "/" + label + " passes through " +
                                    readable +
                                    ", whose name is not valid UTF-8 text, so the configuration "
                                    "cannot name this folder. Rename that folder to watch this "
                                    "one."});
        }
        EXPECT_EQ(shown(w.dirs()), expected);
        std::vector<std::string> dirs;
        for (const channelRow& row : w.dirs().channels()) {
            dirs.push_back(row.dir);
        }
        std::vector<std::string> expectedDirs = {r};
        for (const std::string& label : c.expectedLabels) {
            expectedDirs.push_back(r + "/" + label);
        }
        EXPECT_EQ(dirs, expectedDirs);
        EXPECT_TRUE(w.dirs().unnameableNotice->IsShown());
        EXPECT_EQ(monitors(w.dirs()), "<qv-config/>\n");
        EXPECT_EQ(w.dirs().whyNothingIsWatched().utf8_string(),
                  expected.size() == 1
                      ? "No folder would be watched. " + expected[0].toolTip
                      : "No folder would be watched: the configuration cannot name any of the " +
                            std::to_string(expected.size()) + " folders. " + expected[0].toolTip);
    }
}

// "Choose..." opens the real directory dialog; a chosen directory replaces every row, ticked and
// with 60 minutes again; a cancelled dialog changes nothing.
TEST_F(directoriesPageTest, choosingADirectoryRebuildsTheRows) {
    std::string first = recordings("first", {"ch1"});
    std::string second = recordings("second", {"a", "b"});
    writeLoggerIni("[storage paths]\nLocalPath=" + first + "\n");
    wizardDriver w;
    w.goToDirectories();
    w.dirs().setMinutes(1, "15");
    w.dirs().tick(0, false);

    wxTEST_DIALOG(guiTest::click(chooseButton(w.dirs())),
                  wxExpectModal<wxDirDialog>("", wxID_CANCEL));
    EXPECT_EQ(w.dirs().rootPath->GetValue().utf8_string(), first);
    EXPECT_EQ(w.dirs().channels().back().minutes, "15");
    EXPECT_FALSE(w.dirs().channels().front().ticked);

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

// A root chosen through the dialog whose name is not valid UTF-8 (the toolkit hands back an empty
// path for it) gives the rows of its bytes, disabled, and the dialog opens on it again.
TEST_F(directoriesPageTest, aRootChosenWhoseNameIsNoValidTextIsListedByItsBytes) {
    const std::string chosen = recordings("caf\xE9root", {"ch1", "ch\x01name"});
    recordings("caf\xC3\xA9root", {"twin"});
    wizardDriver w;
    w.goToDirectories();
    ASSERT_TRUE(w.dirs().channels().empty());
    w.chooseRoot(chosen);
    EXPECT_EQ(w.dirs().root(), chosen);
    std::vector<std::string> labels;
    for (const shownRow& r : shown(w.dirs())) {
        labels.push_back(r.label);
        EXPECT_FALSE(r.enabled || r.ticked) << r.label;
    }
    const std::string readable = root / "recordings/caf\xEF\xBF\xBDroot";
    EXPECT_EQ(labels, (std::vector<std::string>{readable + " (all channels)", "ch\xEF\xBF\xBDname",
                                                "ch1"}));
    EXPECT_EQ(w.dirs().unnameableNotice->GetLabel().BeforeFirst(':'),
              "3 folders are greyed out and will not be watched");

    // The dialog starts where the root is.
    guiTest::driveNextModal<wxDirDialog>([&](wxDirDialog& dialog) {
        EXPECT_TRUE(guiTest::pumpUntil([&] { return guiTest::chosenDirectory(dialog) == chosen; }));
        guiTest::answerDialog(dialog, wxID_CANCEL);
    });
    guiTest::click(chooseButton(w.dirs()));
    EXPECT_EQ(w.dirs().root(), chosen);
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
            w.dirs().setRoot(r);
        }
        EXPECT_EQ(log.messages, std::vector<std::string>());
        std::string name = r.substr(r.rfind('/') + 1);
        EXPECT_EQ(rowsOf(w.dirs()), (std::vector<row>{{r + " (single channel)", name, r}}));
    }
}

// The list is used as the rows of controls were, with real keys and clicks: Tab comes into it from
// "Choose...", the arrows move between rows, Space ticks and unticks, Enter opens the minutes for
// typing, a click on a tick changes it, and Tab leaves the list. A disabled row takes nothing.
TEST_F(directoriesPageTest, theRowsAreUsedWithKeysAndClicks) {
    std::string r = recordings("station", {"ch1", "ch\x01name", "ch3"});
    writeLoggerIni("[storage paths]\nLocalPath=" + r + "\n");
    wizardDriver w;
    w.goToDirectories();
    directoriesPage& page = w.dirs();
    ASSERT_EQ(page.channels().size(), 4u); // the root, "ch\x01name" (disabled), ch1, ch3
    auto focusIs = [](wxWindow* window) {
        return guiTest::pumpUntil([window] { return wxWindow::FindFocus() == window; });
    };
    auto pressed = [](int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator().Char(key, modifiers);
        guiTest::pumpEvents();
    };

    chooseButton(page)->SetFocus();
    ASSERT_TRUE(focusIs(chooseButton(page)));
    pressed(WXK_TAB);
    ASSERT_TRUE(focusIs(page.channelView)) << "Tab leads into the list";
    pressed(WXK_SPACE);
    EXPECT_TRUE(guiTest::pumpUntil([&] { return !page.channels()[0].ticked; }));
    pressed(WXK_DOWN);
    pressed(WXK_SPACE);
    pressed(WXK_RETURN);
    pressed(WXK_DOWN);
    pressed(WXK_RETURN);
    for (int key : {int('1'), int('5'), int(WXK_RETURN)}) {
        pressed(key);
    }
    EXPECT_TRUE(guiTest::pumpUntil([&] { return page.channels()[2].minutes == "15"; }))
        << page.channels()[2].minutes;
    ASSERT_TRUE(focusIs(page.channelView));
    pressed(WXK_DOWN);
    pressed(WXK_SPACE);
    EXPECT_TRUE(guiTest::pumpUntil([&] { return !page.channels()[3].ticked; }));
    EXPECT_FALSE(page.channels()[1].ticked) << "the disabled row stays unticked";
    EXPECT_EQ(page.channels()[1].minutes, "60");

    // A click on a tick.
    wxUIActionSimulator mouse;
    for (std::size_t row : {3u, 1u, 2u}) {
        mouse.MouseMove(guiTest::cellOnScreen(*page.channelView, row, channelList::tickColumn));
        mouse.MouseClick();
        guiTest::pumpEvents();
    }
    EXPECT_TRUE(guiTest::pumpUntil([&] { return !page.channels()[2].ticked; }));
    EXPECT_TRUE(page.channels()[3].ticked);
    EXPECT_FALSE(page.channels()[1].ticked);

    pressed(WXK_TAB);
    EXPECT_TRUE(guiTest::pumpUntil([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus != nullptr && focus != page.channelView &&
               dynamic_cast<wxButton*>(focus) != nullptr && focus != chooseButton(page);
    })) << "Tab leads out of the list to the wizard's buttons";
    page.channelView->SetFocus();
    ASSERT_TRUE(focusIs(page.channelView));
    pressed(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(focusIs(chooseButton(page))) << "Shift+Tab leads back to \"Choose...\"";
}

// Minutes typed into a cell are kept however the typing ends without Enter: a click on Next, on
// Back or on another control, Tab, or the key that presses Next. (GTK drops the text of a cell
// that loses the focus.) Escape still drops it.
TEST_F(directoriesPageTest, typedMinutesAreKeptWhenTheTypingEndsWithoutEnter) {
    writeLoggerIni("[storage paths]\nLocalPath=" + recordings("station", {"ch1", "ch2"}) + "\n");
    wizardDriver w;
    w.goToDirectories();
    directoriesPage& page = w.dirs();
    ASSERT_EQ(page.channels().size(), 3u);
    struct leaveCase {
        const char* how;
        std::function<void()> leave;
        std::function<bool()> left;
        const char* kept; // the row's minutes afterwards
    };
    wxWindow* next = w.button(wxID_FORWARD);
    wxWindow* back = w.button(wxID_BACKWARD);
    const leaveCase cases[] = {
        {"a click on Next", [&] { guiTest::clickWithMouse(next); },
         [&] { return w.current() == &w.saver(); }, "15"},
        {"a click on Back", [&] { guiTest::clickWithMouse(back); },
         [&] { return w.current() == &w.mail(); }, "16"},
        {"a click on the root's field", [&] { guiTest::clickWithMouse(page.rootPath); },
         [&] { return wxWindow::FindFocus() == page.rootPath; }, "17"},
        {"Tab", [] { wxUIActionSimulator().Char(WXK_TAB); },
         [&] { return guiTest::focusedFieldText(*w.wizard()).empty(); }, "18"},
        {"Alt+N, which presses Next", [] { wxUIActionSimulator().Char('n', wxMOD_ALT); },
         [&] { return w.current() == &w.saver(); }, "19"},
        {"Escape", [] { wxUIActionSimulator().Char(WXK_ESCAPE); },
         [&] { return guiTest::focusedFieldText(*w.wizard()).empty(); }, "19"},
    };
    for (const leaveCase& c : cases) {
        SCOPED_TRACE(c.how);
        w.typeMinutes(1, c.how == std::string("Escape") ? "20" : c.kept);
        c.leave();
        ASSERT_TRUE(guiTest::pumpUntil(c.left));
        EXPECT_EQ(page.channels()[1].minutes.utf8_string(), c.kept);
        if (w.current() != &page) {
            w.current() == &w.saver() ? w.back() : w.next();
            ASSERT_EQ(w.current(), &page);
        }
    }
}

// Minutes that fail the check, typed and left with a click on Next, are checked as any others:
// the page's message names them, and the wizard stays on the page.
TEST_F(directoriesPageTest, invalidMinutesLeftByAClickOnNextAreRefused) {
    writeLoggerIni("[storage paths]\nLocalPath=" + recordings("station", {"ch1", "ch2"}) + "\n");
    wizardDriver w;
    w.goToDirectories();
    directoriesPage& page = w.dirs();
    w.typeMinutes(2, "10x");
    std::string shown;
    guiTest::driveNextModal<wxMessageDialog>([&](wxMessageDialog& box) {
        shown = box.GetTitle().utf8_string() + ": " + box.GetMessage().utf8_string();
        guiTest::answerMessageBox(box, wxID_OK);
    });
    guiTest::clickWithMouse(w.button(wxID_FORWARD));
    ASSERT_TRUE(guiTest::pumpUntil([&] { return !shown.empty(); })) << "no message box opened";
    EXPECT_EQ(shown, "Error: Invalid value \"10x\" for maximum silence interval of line ch2.");
    EXPECT_EQ(w.current(), &page);
    EXPECT_EQ(page.channels()[2].minutes, "10x");
}
