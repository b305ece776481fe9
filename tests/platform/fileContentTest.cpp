/*
 * Checks readFileContent against real files in a scratch folder. It reads at most one byte past
 * the limit and reports whether the open worked, the errno of any failure, and the file's stat. A
 * directory counts as opened but fails to read.
 */
#include "platform/fileContent.h"

#include "tests/fixtures/scratchFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

TEST(fileContent, readsAtMostOneByteBeyondTheLimitSoThatALongerFileShows) {
    scratchFolder folder;
    // Larger than one read takes at a time.
    const std::string large(200 * 1024 + 7, 'a');
    folder.write("large", large);
    const std::string path = folder / "large";
    struct limitCase {
        std::size_t limit;
        std::size_t read;
    };
    // Each case pairs a limit with the bytes expected back. For a limit of 100 the read yields 101
    // bytes, so the caller can tell that the file runs longer. A limit of 0 yields 1 byte. The
    // largest size_t limit still yields the whole 204807-byte file.
    const limitCase cases[] = {
        {std::numeric_limits<std::size_t>::max(), large.size()},
        {large.size(), large.size()},
        {large.size() - 1, large.size()},
        {100, 101},
        {0, 1},
    };
    for (const limitCase& c : cases) {
        SCOPED_TRACE(c.limit);
        const fileContent file = readFileContent(path.c_str(), c.limit);
        EXPECT_TRUE(file.opened);
        EXPECT_EQ(file.error, 0);
        EXPECT_EQ(file.text, large.substr(0, c.read));
        // The stat always gives the full size, however few bytes the limit let through.
        EXPECT_EQ(static_cast<std::size_t>(file.status.st_size), large.size());
    }
}

TEST(fileContent, tellsWhyAFileCannotBeOpenedOrRead) {
    scratchFolder folder;
    folder.write("target", "text");
    std::filesystem::create_symlink(folder / "target", folder / "link");
    folder.makeDirectories("folder");

    fileContent missing = readFileContent((folder / "missing").c_str(), 100);
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.error, ENOENT);

    EXPECT_EQ(readFileContent((folder / "link").c_str(), 100).text, "text");
    // The third argument adds an open flag. With O_NOFOLLOW the link is refused with ELOOP rather
    // than read through.
    fileContent link = readFileContent((folder / "link").c_str(), 100, O_NOFOLLOW);
    EXPECT_FALSE(link.opened);
    EXPECT_EQ(link.error, ELOOP);

    // A directory opens and its stat is filled in, but reading it fails with EISDIR.
    fileContent directory = readFileContent((folder / "folder").c_str(), 100);
    EXPECT_TRUE(directory.opened);
    EXPECT_TRUE(S_ISDIR(directory.status.st_mode));
    EXPECT_EQ(directory.error, EISDIR);
}
