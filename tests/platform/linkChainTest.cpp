#include "platform/linkChain.h"

#include "tests/fixtures/scratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Each case lays out real files and links in a scratch folder and follows the chain from
// "etc/qv.xml"; {dir} in the expected texts stands for the scratch folder without links.
TEST(linkChain, aChainEndsAtItsFileOrSaysWhyItLeadsNowhere) {
    struct chainCase {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // link, what it points to
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* path;    // the end of the chain; empty when refused
        const char* problem; // why it was refused
    };
    const chainCase cases[] = {
        {"a plain file", {}, {"etc/qv.xml"}, {}, "etc/qv.xml", ""},
        {"nothing there yet", {}, {}, {}, "etc/qv.xml", ""},
        {"a relative link to another folder",
         {{"etc/qv.xml", "../managed/qv.xml"}},
         {"managed/qv.xml"},
         {},
         "managed/qv.xml",
         ""},
        {"an absolute link",
         {{"etc/qv.xml", "{dir}/managed/qv.xml"}},
         {"managed/qv.xml"},
         {},
         "managed/qv.xml",
         ""},
        {"a chain of three links",
         {{"etc/qv.xml", "../a/first"}, {"a/first", "../b/second"}, {"b/second", "../managed/c"}},
         {"managed/c"},
         {},
         "managed/c",
         ""},
        {"a link through a linked folder",
         {{"etc/qv.xml", "../shortcut/qv.xml"}, {"shortcut", "managed"}},
         {"managed/qv.xml"},
         {},
         "managed/qv.xml",
         ""},
        {"a link to nothing",
         {{"etc/qv.xml", "../managed/gone.xml"}},
         {},
         {"managed"},
         "",
         "it is a link to {dir}/managed/gone.xml, which does not exist"},
        {"a chain that ends at nothing",
         {{"etc/qv.xml", "../a/first"}, {"a/first", "../managed/gone.xml"}},
         {},
         {"managed"},
         "",
         "it is a link to {dir}/managed/gone.xml, which does not exist"},
        {"a link into a folder that does not exist",
         {{"etc/qv.xml", "../nowhere/qv.xml"}},
         {},
         {},
         "",
         "it is a link to {dir}/nowhere/qv.xml, which does not exist"},
        {"a link to itself",
         {{"etc/qv.xml", "qv.xml"}},
         {},
         {},
         "",
         "it is a link, and its chain of links runs in a loop without reaching a file"},
        {"a loop of two",
         {{"etc/qv.xml", "other"}, {"etc/other", "qv.xml"}},
         {},
         {},
         "",
         "it is a link, and its chain of links runs in a loop without reaching a file"},
        {"a link to a folder",
         {{"etc/qv.xml", "../managed"}},
         {},
         {"managed"},
         "",
         "it is a link to {dir}/managed, which is not a file"},
    };
    for (const chainCase& c : cases) {
        SCOPED_TRACE(c.name);
        scratchFolder scratch;
        const std::string dir = fs::canonical(scratch.path()).string();
        auto expand = [&](std::string text) {
            std::string::size_type at = text.find("{dir}");
            return at == std::string::npos ? text : text.replace(at, 5, dir);
        };
        scratch.makeDirectories("etc");
        for (const char* folder : c.folders) {
            scratch.makeDirectories(folder);
        }
        for (const char* file : c.files) {
            fs::create_directories(fs::path(scratch / file).parent_path());
            scratch.write(file, "content");
        }
        for (const auto& [link, target] : c.links) {
            fs::create_directories(fs::path(scratch / link).parent_path());
            fs::create_symlink(expand(target), scratch / link);
        }
        linkChainEnd end = followLinkChain(scratch / "etc/qv.xml");
        EXPECT_EQ(end.problem, expand(c.problem));
        if (*c.path == '\0') {
            EXPECT_EQ(end.path, "");
        } else if (c.links.empty()) {
            EXPECT_EQ(end.path, scratch / "etc/qv.xml") << "no link: the path as it is";
        } else {
            EXPECT_EQ(end.path, dir + "/" + c.path);
        }
    }
}

// The editor runs as an administrator: a link that another user planted would choose the file
// the save overwrites, so only the links of root and of the user who saves are followed. (Only
// root can give a link to another user.)
TEST(linkChain, aLinkOfAnotherUserIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a link to another user";
    }
    scratchFolder scratch;
    scratch.makeDirectories("etc");
    scratch.write("victim", "content");
    fs::create_symlink(scratch / "victim", scratch / "etc/qv.xml");
    ASSERT_EQ(::lchown((scratch / "etc/qv.xml").c_str(), 65534, 65534), 0);
    linkChainEnd end = followLinkChain(scratch / "etc/qv.xml");
    EXPECT_EQ(end.path, "");
    EXPECT_EQ(end.problem, "it is a link that belongs to another user (user id 65534), and a save "
                           "follows only the links of root or of the user who saves");

    // A chain is followed only as long as every link in it is trusted.
    fs::create_symlink("qv.xml", scratch / "etc/first");
    EXPECT_EQ(followLinkChain(scratch / "etc/first").problem, end.problem);
}
