#include "xmlconfig/xmlFileSave.h"

#include "tests/fixtures/accessLists.h"
#include "tests/fixtures/actingAsUser.h"
#include "tests/fixtures/managedFile.h"
#include "tests/fixtures/saveFaults.h"
#include "tests/fixtures/scopedUmask.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/scratchRoot.h"
#include "xmlText.h"
#include "xmlconfig/xmlFileLoad.h"
#include "xmlconfig/xmlNesting.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string smallText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<qv-config sysid=\"studio\">\n"
                              "  <monitor dir=\"/rec\">\n"
                              "    <time from=\"8\"/>\n"
                              "  </monitor>\n"
                              "</qv-config>\n";

std::string read(const std::string& path) {
    return scratchRoot::readAll(path);
}

wxXmlDocument parsed(const std::string& text) {
    wxXmlDocument document;
    parseXml(document, text);
    return document;
}

// A document whose text is large enough that writing it takes many system calls.
std::string largeText(char filler) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qv-config>\n";
    for (int i = 0; i < 2000; ++i) {
        text += "  <monitor dir=\"" + std::string(40, filler) + "\"/>\n";
    }
    return text + "</qv-config>\n";
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Names in the folder other than the saved file: a temporary file must never stay behind.
std::vector<std::string> leftovers(const std::string& folder, const std::string& saved) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name != saved && name != "filler") {
            names.push_back(name);
        }
    }
    return names;
}

// Saving the document over a file is refused with the reason, and the old file stays as it was,
// with nothing left beside it.
void expectRefused(const wxXmlDocument& document, const std::string& reason) {
    scratchFolder folder;
    std::string path = folder / "qv.xml";
    folder.write("qv.xml", "old");
    fileSaveResult result = saveXmlFile(document, path);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.reason, reason);
    EXPECT_EQ(read(path), "old");
    EXPECT_TRUE(leftovers(folder.path(), "qv.xml").empty());
}

// Every name below the folder, with where each link points, in order.
std::vector<std::string> treeListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            name += " -> " + fs::read_symlink(entry.path()).string();
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the user may open the file for reading: as root, by acting as that user.
bool readableBy(uid_t user, const std::string& path) {
    actingAsUser as(user, user);
    return as.acting && std::ifstream(path).good();
}

} // namespace

TEST(xmlFileSave, aNewFileIsWrittenWithIndentTwoIntoNewFoldersForItsOwnerOnly) {
    scratchFolder folder;
    std::string path = folder / "etc/Quorvel/qv.xml";
    fileSaveResult result;
    {
        scopedUmask open(0);
        result = saveXmlFile(parsed(smallText), path);
    }
    ASSERT_TRUE(result.saved) << result.reason;
    EXPECT_EQ(read(path), smallText);
    EXPECT_EQ(modeOf(path), 0600u) << "a configuration holds a password";
    EXPECT_TRUE(leftovers(folder / "etc/Quorvel", "qv.xml").empty());
}

TEST(xmlFileSave, aReplacedFileKeepsItsModeAndOwner) {
    scratchFolder folder;
    folder.write("qv.xml", "old");
    managedFile kept(folder / "qv.xml");
    fileSaveResult result = saveXmlFile(parsed(smallText), kept.path());
    ASSERT_TRUE(result.saved) << result.reason;
    EXPECT_EQ(read(kept.path()), smallText);
    kept.expectKept();
}

// The service's user (65533) reads qv.xml through an access list the administrator gave it, with
// a group's entry beside it that widens the mask, and an extended attribute marks the file: after
// a save the list, the mode that follows its mask and the attribute are as they were, and that
// user still reads the file.
TEST(xmlFileSave, theAccessListAndExtendedAttributesOfTheReplacedFileStay) {
    scratchFolder folder;
    const std::string why = whyNoAccessLists(folder.path());
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    ::chmod(folder.path().c_str(), 0755);
    const std::string path = folder / "qv.xml";
    folder.write("qv.xml", "old");
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(setfacl("-m u:65533:r,g:65532:rw", path));
    ASSERT_TRUE(setfattr("user.quorvel.managed-by", "config management", path));
    const std::string list = accessListOf(path);
    ASSERT_NE(list.find("user:65533:r--"), std::string::npos) << list;
    const std::map<std::string, std::string> attributes = extendedAttributesOf(path);
    const mode_t mode = modeOf(path);
    EXPECT_EQ(mode, 0660u) << "the mask gives the group bits";
    const bool asRoot = ::geteuid() == 0;
    EXPECT_EQ(readableBy(65533, path), asRoot);

    fileSaveResult result = saveXmlFile(parsed(smallText), path);
    ASSERT_TRUE(result.saved) << result.reason;
    EXPECT_EQ(read(path), smallText);
    EXPECT_EQ(accessListOf(path), list);
    EXPECT_EQ(extendedAttributesOf(path), attributes);
    EXPECT_EQ(modeOf(path), mode);
    EXPECT_EQ(readableBy(65533, path), asRoot) << "the service's user still reads it";
    EXPECT_TRUE(leftovers(folder.path(), "qv.xml").empty());
}

// A folder whose default access list grants a user: a new file in it inherits the grant, but the
// file that replaces one without such a grant does not get it, since the administrator took it
// away from that file.
TEST(xmlFileSave, aReplacedFileGetsNoGrantOfItsFoldersDefaultList) {
    scratchFolder folder;
    const std::string why = whyNoAccessLists(folder.path());
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    ::chmod(folder.path().c_str(), 0755);
    ASSERT_TRUE(setfacl("-d -m u:65533:rw", folder.path()));
    const std::string path = folder / "qv.xml";
    folder.write("qv.xml", "old");
    ASSERT_TRUE(setfacl("-b", path));
    ::chmod(path.c_str(), 0640);
    const std::string list = accessListOf(path);
    ASSERT_EQ(list.find("65533"), std::string::npos) << list;

    fileSaveResult result = saveXmlFile(parsed(smallText), path);
    ASSERT_TRUE(result.saved) << result.reason;
    EXPECT_EQ(accessListOf(path), list);
    EXPECT_EQ(extendedAttributesOf(path).count("system.posix_acl_access"), 0u);
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_FALSE(readableBy(65533, path));
}

// A qv.xml linked to a file that an administrator manages in another folder: the save writes
// that file, in its own folder, with its mode and owner; the links stay as they were, and no file
// is left aside in either folder.
TEST(xmlFileSave, aLinkedFileIsSavedWhereTheLinksLead) {
    scratchFolder folder;
    folder.makeDirectories("etc/Quorvel");
    folder.makeDirectories("srv/managed");
    folder.makeDirectories("srv/links");
    folder.write("srv/managed/qv.xml", "old");
    managedFile managed(folder / "srv/managed/qv.xml");
    // A chain: the configuration's link leads to another link, which leads to the file.
    fs::create_symlink("../../srv/links/current", folder / "etc/Quorvel/qv.xml");
    fs::create_symlink(managed.path(), folder / "srv/links/current");

    fileSaveResult result = saveXmlFile(parsed(smallText), folder / "etc/Quorvel/qv.xml");
    ASSERT_TRUE(result.saved) << result.reason;
    EXPECT_EQ(read(managed.path()), smallText);
    managed.expectKept();
    EXPECT_EQ(fs::read_symlink(folder / "etc/Quorvel/qv.xml"), "../../srv/links/current");
    EXPECT_EQ(fs::read_symlink(folder / "srv/links/current"), managed.path());
    EXPECT_TRUE(leftovers(folder / "etc/Quorvel", "qv.xml").empty());
    EXPECT_TRUE(leftovers(folder / "srv/links", "current").empty());
}

// Each failure names its cause and leaves the old file as it was, with no temporary file behind.
TEST(xmlFileSave, aFailedSaveSaysWhyAndLeavesTheOldFile) {
    for (const saveFault& fault : saveFaults()) {
        SCOPED_TRACE(fault.name);
        scratchFolder folder;
        std::string path = folder / "etc/Quorvel/qv.xml";
        std::shared_ptr<void> keptUp = fault.arrange(folder.path());
        if (!keptUp) {
            std::cout << "[  NOTE    ] " << fault.name << ": not tried, " << fault.untried << "\n";
            continue;
        }
        std::error_code ignored;
        bool hadOldFile = fs::exists(path, ignored);
        std::vector<std::string> before = treeListing(folder.path());
        fileSaveResult result = saveXmlFile(parsed(smallText), path);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.reason, fault.reasonBelow(folder.path()));
        if (hadOldFile) {
            EXPECT_EQ(read(path), "old");
        }
        EXPECT_EQ(treeListing(folder.path()), before) << "nothing written, nothing left aside";
    }
}

// A reader that opens the file while it is being saved again and again sees one whole version or
// the other, never a mixture or a shortened file.
TEST(xmlFileSave, aReaderNeverSeesHalfAFile) {
    scratchFolder folder;
    std::string path = folder / "qv.xml";
    const std::string versions[] = {largeText('a'), largeText('b')};
    const wxXmlDocument documents[] = {parsed(versions[0]), parsed(versions[1])};
    ASSERT_TRUE(saveXmlFile(documents[0], path).saved);
    std::atomic<bool> saving(true);
    std::atomic<int> reads(0), torn(0);
    std::thread reader([&] {
        while (saving) {
            std::string seen = read(path);
            ++reads;
            torn += seen != versions[0] && seen != versions[1];
        }
    });
    for (int i = 1; i <= 60 || reads < 20; ++i) {
        ASSERT_TRUE(saveXmlFile(documents[i % 2], path).saved);
    }
    saving = false;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

// A text that XML cannot carry is named and nothing is written, since the file would not load;
// every character XML does carry is saved and reads back as it was.
TEST(xmlFileSave, aTextThatXmlCannotCarryIsRefusedAndEveryOtherReadsBack) {
    struct textCase {
        const char* name;
        wxString text;
        const char* refused; // the character named, or empty when the text is saved
    };
    const textCase cases[] = {
        {"a control character", wxString::FromUTF8("ops\x01"), "U+0001"},
        {"an escape character after text", wxString::FromUTF8("Studio \x1b[1m"), "U+001B"},
        {"U+FFFF", wxString(wxUniChar(0xFFFF)), "U+FFFF"},
        // What the C library makes of the bytes F4 90 80 80 in a folder's name.
        {"U+110000, beyond the last code point", "ch" + wxString(wxUniChar(0x110000)), "U+110000"},
        {"the surrogate U+D800", wxString(wxUniChar(0xD800)) + "x", "U+D800"},
        {"the surrogate U+DFFF", wxString(wxUniChar(0xDFFF)), "U+DFFF"},
        {"tab and line feed", "a\tb\nc", ""},
        {"beyond ASCII and beyond the first plane",
         wxString::FromUTF8("Zw\xc3\xb6lf \xf0\x9f\x8e\x99 \xef\xbf\xbd"), ""},
        {"the code points beside the surrogates and the last one",
         wxString(wxUniChar(0xD7FF)) + wxUniChar(0xE000) + wxUniChar(0x10FFFF), ""},
    };
    for (const textCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool inAttribute : {true, false}) {
            scratchFolder folder;
            std::string path = folder / "qv.xml";
            folder.write("qv.xml", "old");
            wxXmlDocument document = parsed(smallText);
            wxXmlNode* monitor = document.GetRoot()->GetChildren();
            if (inAttribute) {
                monitor->AddAttribute("comment", c.text);
            } else {
                monitor->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", c.text));
            }
            fileSaveResult result = saveXmlFile(document, path);
            if (*c.refused != '\0') {
                EXPECT_FALSE(result.saved);
                EXPECT_EQ(result.reason, std::string(inAttribute ? "the attribute \"comment\" of a"
                                                                 : "the text of a") +
                                             " \"monitor\" element holds the character " +
                                             c.refused + ", which an XML file cannot carry");
                EXPECT_EQ(read(path), "old");
                continue;
            }
            ASSERT_TRUE(result.saved) << result.reason;
            wxXmlDocument back;
            ASSERT_TRUE(parseXml(back, read(path)));
            wxXmlNode* saved = back.GetRoot()->GetChildren();
            EXPECT_EQ(inAttribute ? saved->GetAttribute("comment") : saved->GetNodeContent(),
                      c.text);
        }
    }
}

// What the loader refuses is not written: the programs would not start on such a file. The
// deepest document the loader takes is saved and loads again.
TEST(xmlFileSave, aDocumentTheLoaderRefusesIsNotWrittenAndTheReasonSaysWhy) {
    auto nested = [](std::size_t levels) {
        wxXmlDocument document;
        wxXmlNode* parent = new wxXmlNode(wxXML_ELEMENT_NODE, "qv-config");
        document.SetRoot(parent);
        for (std::size_t level = 2; level <= levels; ++level) {
            auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, "monitor");
            parent->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", "text"));
            parent->AddChild(child);
            parent = child;
        }
        return document;
    };
    wxXmlDocument twoNames = parsed(smallText);
    wxXmlNode* monitor = twoNames.GetRoot()->GetChildren();
    monitor->AddAttribute("name", "1");
    monitor->AddAttribute("name", "2");
    // A long field, typed or pasted in the editor, makes one tag longer than the loader reads; the
    // refusal names it. Escapes count: a value of ampersands is written five times as long.
    wxXmlDocument longTag = parsed(smallText);
    longTag.GetRoot()->GetChildren()->AddAttribute("comment", wxString('x', longestXmlPiece));
    wxXmlDocument escapedTag = parsed(smallText);
    escapedTag.GetRoot()->AddAttribute("note", wxString('x', longestXmlPiece / 2));
    escapedTag.GetRoot()->AddAttribute("server", wxString('&', longestXmlPiece / 4));
    wxXmlDocument longText = parsed(smallText);
    longText.GetRoot()->GetChildren()->AddChild(
        new wxXmlNode(wxXML_TEXT_NODE, "", wxString('y', longestXmlPiece + 1)));
    wxXmlDocument longComment = parsed(smallText);
    longComment.GetRoot()->AddChild(
        new wxXmlNode(wxXML_COMMENT_NODE, "", wxString('c', longestXmlPiece)));
    struct refusedCase {
        const char* name;
        wxXmlDocument document;
        const char* reason;
    };
    const refusedCase cases[] = {
        {"one level deeper than the loader takes", nested(deepestXmlNesting + 1),
         "its elements nest deeper than 100 levels, which the programs do not load"},
        {"two attributes of one name", std::move(twoNames),
         "a \"monitor\" element carries the attribute \"name\" twice, which XML does not allow"},
        {"an attribute that makes its tag longer than the loader takes", std::move(longTag),
         "the attribute \"comment\" of a \"monitor\" element makes its tag longer than 16384 "
         "bytes, which the programs do not load"},
        {"an attribute that its escapes make longest", std::move(escapedTag),
         "the attribute \"server\" of a \"qv-config\" element makes its tag longer than 16384 "
         "bytes, which the programs do not load"},
        {"a text longer than the loader takes", std::move(longText),
         "the text of a \"monitor\" element is longer than 16384 bytes, which the programs do not "
         "load"},
        {"a comment longer than the loader takes", std::move(longComment),
         "a comment in a \"qv-config\" element is longer than 16384 bytes, which the programs do "
         "not load"},
    };
    for (const refusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(c.document, c.reason);
    }

    scratchFolder folder;
    std::string path = folder / "qv.xml";
    ASSERT_TRUE(saveXmlFile(nested(deepestXmlNesting), path).saved);
    wxXmlDocument back;
    fileLoadResult loaded = loadXmlFile(back, path);
    EXPECT_TRUE(loaded.loaded) << loaded.reason;
}

// Whatever else the writer makes of a document that would not load (it checks no names, and
// writes a comment as it is) is found by loading the text as the service loads its file: the old
// file stays, and the reason gives what the loader says.
TEST(xmlFileSave, aTextThatTheServicesLoaderRefusesIsNotWritten) {
    struct brokenCase {
        const char* name;
        std::function<void(wxXmlNode* root)> spoil;
        const char* reason;
    };
    const brokenCase cases[] = {
        {"an element name with a space",
         [](wxXmlNode* root) { root->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "monitor list")); },
         "its text would not load again: it is not well-formed XML (XML parsing error: 'not "
         "well-formed (invalid token)' at line 6)"},
        {"an attribute name that begins with a digit",
         [](wxXmlNode* root) { root->GetChildren()->AddAttribute("1st", "x"); },
         "its text would not load again: it is not well-formed XML (XML parsing error: 'not "
         "well-formed (invalid token)' at line 3)"},
        {"a comment that holds two hyphens",
         [](wxXmlNode* root) {
             root->AddChild(new wxXmlNode(wxXML_COMMENT_NODE, "", "old -- new"));
         },
         "its text would not load again: it is not well-formed XML (XML parsing error: 'not "
         "well-formed (invalid token)' at line 6)"},
    };
    for (const brokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument document = parsed(smallText);
        c.spoil(document.GetRoot());
        expectRefused(document, c.reason);
    }
}

// The file a save writes is known to the byte, and the service's loader reads back from it every
// name as it was given, the last code point and those beside the surrogates included.
TEST(xmlFileSave, aSavedFileHoldsTheKnownTextAndLoadsWithTheServicesLoader) {
    const std::string name = "\xF4\x8F\xBF\xBF \xED\x9F\xBF \xEE\x80\x80 caf\xC3\xA9 & <ch>";
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "qv-config");
    document.SetRoot(root);
    auto* monitor = new wxXmlNode(wxXML_ELEMENT_NODE, "monitor");
    monitor->AddAttribute("name", wxString::FromUTF8(name));
    monitor->AddAttribute("dir", wxString::FromUTF8("/rec/" + name));
    root->AddChild(monitor);
    scratchFolder folder;
    std::string path = folder / "qv.xml";
    fileSaveResult result = saveXmlFile(document, path);
    ASSERT_TRUE(result.saved) << result.reason;
    const std::string escaped =
        "\xF4\x8F\xBF\xBF \xED\x9F\xBF \xEE\x80\x80 caf\xC3\xA9 &amp; &lt;ch&gt;";
    EXPECT_EQ(read(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<qv-config>\n"
                          "  <monitor name=\"" +
                              escaped + "\" dir=\"/rec/" + escaped +
                              "\"/>\n"
                              "</qv-config>\n");
    wxXmlDocument back;
    fileLoadResult loaded = loadXmlFile(back, path);
    ASSERT_TRUE(loaded.loaded) << loaded.reason;
    wxXmlNode* saved = back.GetRoot()->GetChildren();
    EXPECT_EQ(saved->GetAttribute("name").utf8_string(), name);
    EXPECT_EQ(saved->GetAttribute("dir").utf8_string(), "/rec/" + name);
}
