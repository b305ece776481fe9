/*
 * Tests three helpers against real files in a scratch folder. createFolders makes a folder and any
 * missing parents with fixed modes. replaceFile swaps in new content whole, and when it fails
 * errno says why. folderOf splits the folder from a path.
 */
#include "platform/fileCreation.h"

#include "tests/fixtures/scopedUmask.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/scratchRoot.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Uses lstat so that a link is described rather than its target. Returns only the permission bits,
// or 0 when the path does not exist.
unsigned modeOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

TEST(fileCreation, modesAreTheProgramsNotTheUmasks) {
    scratchFolder scratch;
    // With a umask of 0, the modes seen are exactly the ones the code asks for: 0755 for folders
    // and 0644 for files.
    scopedUmask open(0);
    ASSERT_TRUE(createFolders(scratch / "a/b/c"));
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        EXPECT_EQ(modeOf(scratch / folder), 0755u) << folder;
    }
    EXPECT_TRUE(createFolders(scratch / "a/b/c")) << "an existing folder is fine";
    ASSERT_TRUE(replaceFile(scratch / "a/file", "content"));
    EXPECT_EQ(modeOf(scratch / "a/file"), 0644u);
    EXPECT_EQ(scratchRoot::readAll(scratch / "a/file"), "content");

    // A umask of 077 takes the group and other bits away, so the 0755 request becomes 0700.
    scopedUmask narrow(077);
    ASSERT_TRUE(createFolders(scratch / "private"));
    EXPECT_EQ(modeOf(scratch / "private"), 0700u) << "a umask may only narrow the mode";
}

TEST(fileCreation, aFileIsReplacedWholeAndAPlantedLinkIsNeverFollowed) {
    scratchFolder scratch;
    scratch.write("victim", "victim\n");
    fs::create_symlink(scratch / "victim", scratch / "planted");
    // The planted link is replaced by a regular file holding "new", and the file it pointed to
    // keeps its old content.
    ASSERT_TRUE(replaceFile(scratch / "planted", "new"));
    EXPECT_EQ(scratchRoot::readAll(scratch / "victim"), "victim\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch / "planted")));
    EXPECT_EQ(scratchRoot::readAll(scratch / "planted"), "new");

    EXPECT_FALSE(createFolders(scratch / "victim/below")) << "a file is in the way";
    EXPECT_FALSE(replaceFile(scratch / "missing/file", "x"));
    // The missing parent folder makes replaceFile fail, and errno is left at ENOENT.
    EXPECT_EQ(errno, ENOENT) << "errno tells why";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        left.push_back(entry.path().filename());
    }
    std::sort(left.begin(), left.end());
    // Only the two names from the setup remain, so a failed or finished replace leaves no
    // temporary file beside them.
    EXPECT_EQ(left, (std::vector<std::string>{"planted", "victim"})) << "no file left aside";
}

TEST(fileCreation, folderOfAPath) {
    // A bare name gives ".", and a file directly under the root gives "/".
    const std::pair<const char*, const char*> cases[] = {{"/qv.xml", "/"},
                                                         {"qv.xml", "."},
                                                         {"/etc/quorvel/qv.xml", "/etc/quorvel"},
                                                         {"conf/qv.xml", "conf"},
                                                         {"./qv.xml", "."}};
    for (const auto& [path, folder] : cases) {
        EXPECT_EQ(folderOf(path), folder) << path;
    }
}
