#include "platform/linkChain.h"

#include "tests/fixtures/scratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Real files, folders and links laid out in a scratch folder, and where following a chain from one
// path of it ends; {dir} in the texts stands for the scratch folder without links.
struct chainCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links; // link, what it points to
    std::vector<const char*> files;
    std::vector<const char*> folders;
    const char* path;    // the end of the chain, without links; empty when refused
    const char* problem; // why it was refused
};

struct laidOutCase {
    explicit laidOutCase(const chainCase& c) : dir(fs::canonical(scratch.path()).string()) {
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
    }

    std::string expand(std::string text) const {
        for (std::string::size_type at; (at = text.find("{dir}")) != std::string::npos;) {
            text.replace(at, 5, dir);
        }
        return text;
    }

    scratchFolder scratch;
    const std::string dir;
};

} // namespace

// Each case lays out real files and links in a scratch folder and follows the chain from
// "etc/qv.xml"; {dir} in the expected texts stands for the scratch folder without links.
TEST(linkChain, aChainEndsAtItsFileOrSaysWhyItLeadsNowhere) {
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
        laidOutCase laid(c);
        const scratchFolder& scratch = laid.scratch;
        const std::string& dir = laid.dir;
        laid.scratch.makeDirectories("etc");
        linkChainEnd end = followLinkChain(scratch / "etc/qv.xml");
        EXPECT_EQ(end.problem, laid.expand(c.problem));
        if (*c.path == '\0') {
            EXPECT_EQ(end.path, "");
        } else if (c.links.empty()) {
            EXPECT_EQ(end.path, scratch / "etc/qv.xml") << "no link: the path as it is";
        } else {
            EXPECT_EQ(end.path, dir + "/" + c.path);
        }
    }
}

// Links in the folders on the way are followed name by name, as the kernel follows them: ".."
// after a linked folder goes up from where the link leads. The path comes back without links, the
// names that do not exist yet kept for the save to create; a folder link that leads nowhere, to a
// file, or round in a loop is refused and named. {dir} stands for the scratch folder without
// links; the path followed is "conf/Quorvel/qv.xml".
TEST(linkChain, linkedFoldersOnTheWayAreFollowedOrSaidWhyNot) {
    const chainCase cases[] = {
        {"a linked folder, the file in it",
         {{"conf", "srv"}},
         {"srv/Quorvel/qv.xml"},
         {},
         "srv/Quorvel/qv.xml",
         ""},
        {"a linked folder, nothing in it yet",
         {{"conf", "{dir}/srv"}},
         {},
         {"srv"},
         "srv/Quorvel/qv.xml",
         ""},
        {"two linked folders in a row",
         {{"conf", "srv/current"}, {"srv/current", "releases/2"}},
         {"srv/releases/2/Quorvel/qv.xml"},
         {},
         "srv/releases/2/Quorvel/qv.xml",
         ""},
        {"up from a linked folder, then a linked file",
         {{"conf", "srv/sub"}, {"srv/sub/Quorvel/qv.xml", "../../managed/qv.xml"}},
         {"srv/managed/qv.xml"},
         {"srv/sub/Quorvel"},
         "srv/managed/qv.xml",
         ""},
        {"a linked folder that leads nowhere",
         {{"conf", "gone"}},
         {},
         {},
         "",
         "the folder {dir}/conf on its path is a link to {dir}/gone, which does not exist"},
        {"a linked folder whose target lies below a missing folder",
         {{"conf", "gone/deeper"}},
         {},
         {},
         "",
         "the folder {dir}/conf on its path is a link to {dir}/gone/deeper, which does not exist"},
        {"a linked folder that leads to a file",
         {{"conf", "afile"}},
         {"afile"},
         {},
         "",
         "the folder {dir}/conf on its path is a link to {dir}/afile, which is not a folder"},
        {"a loop of linked folders",
         {{"conf", "other"}, {"other", "conf"}},
         {},
         {},
         "",
         "the folder {dir}/conf on its path is a link, and its chain of links runs in a loop "
         "without reaching a folder"},
    };
    for (const chainCase& c : cases) {
        SCOPED_TRACE(c.name);
        laidOutCase laid(c);
        const scratchFolder& scratch = laid.scratch;
        const std::string& dir = laid.dir;
        linkChainEnd end = followLinkChain(scratch / "conf/Quorvel/qv.xml");
        EXPECT_EQ(end.problem, laid.expand(c.problem));
        EXPECT_EQ(end.path, *c.path == '\0' ? "" : dir + "/" + c.path);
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

    // So is every link to a folder on the way, whether the path or a link's target names it.
    scratch.makeDirectories("srv/Quorvel");
    scratch.write("srv/Quorvel/qv.xml", "content");
    fs::create_symlink(scratch / "srv", scratch / "conf");
    ASSERT_EQ(::lchown((scratch / "conf").c_str(), 65534, 65534), 0);
    const std::string dir = fs::canonical(scratch.path()).string();
    const std::string refused = "the folder " + dir +
                                "/conf on its path is a link that belongs to another user (user "
                                "id 65534), and a save follows only the links of root or of the "
                                "user who saves";
    end = followLinkChain(scratch / "conf/Quorvel/qv.xml");
    EXPECT_EQ(end.path, "");
    EXPECT_EQ(end.problem, refused);
    fs::create_symlink("../conf/Quorvel/qv.xml", scratch / "etc/viaFolder");
    EXPECT_EQ(followLinkChain(scratch / "etc/viaFolder").problem, refused);

    // A link that root or the user who saves owns is followed.
    ASSERT_EQ(::lchown((scratch / "conf").c_str(), 0, 0), 0);
    end = followLinkChain(scratch / "conf/Quorvel/qv.xml");
    EXPECT_EQ(end.problem, "");
    EXPECT_EQ(end.path, dir + "/srv/Quorvel/qv.xml");
}
