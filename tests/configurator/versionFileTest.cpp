// The version file: its whole content, as the dialog's title shows it, and the one the build
// writes beside the program.

#include "configurator/productVersion.h"
#include "crashreport/moduleinfo/fileVersion.h"
#include "tests/fixtures/scratchFolder.h"

#include <gtest/gtest.h>
#include <string>

TEST(versionFile, isReadWholeWithItsLineBreaks) {
    scratchFolder folder;
    for (const char* content : {"1.2.3.4\n", "1.2.3.4", "1.2\r\n", " 2.0 beta \n\n"}) {
        folder.write("program.pver", content);
        EXPECT_EQ(readVersionFile(folder / "program.pver"), content);
    }
}

TEST(versionFile, isEmptyWhenItCannotBeRead) {
    scratchFolder folder;
    folder.write("empty.pver", "");
    folder.makeDirectories("folder.pver");
    for (const std::string& path :
         {folder / "missing.pver", folder / "empty.pver", folder / "folder.pver"}) {
        EXPECT_EQ(readVersionFile(path), "") << path;
    }
}

// The program's own version file lies beside its program file: for this test program, the one
// its build wrote, with a line break at its end.
TEST(versionFile, ofTheProgramLiesBesideTheProgramFile) {
    EXPECT_EQ(readProductVersion(), "2.5.0.1\n");
}

// The build gives the editor program the project's version twice: in its version note and,
// without a line break, in its version file.
TEST(versionFile, theBuildWritesTheProjectsVersionBesideTheEditor) {
    EXPECT_EQ(readVersionFile(QV_CONFIGURATOR_PROGRAM ".pver"), QV_PROJECT_VERSION);
    fileVersion note = getFileVersion(QV_CONFIGURATOR_PROGRAM);
    auto text = [](int a, int b, int c, int d) {
        return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." +
               std::to_string(d);
    };
    EXPECT_EQ(text(note.a, note.b, note.c, note.d), QV_PROJECT_VERSION) << "file version";
    EXPECT_EQ(text(note.e, note.f, note.g, note.h), QV_PROJECT_VERSION) << "product version";
}
