/*
 * Checks that the configuration directory is the QV_ROOT prefix followed by etc/Quorvel, that
 * asking for it does not create it, and that it is /etc/Quorvel once the prefix's scope has ended.
 */
#include "service/configdir/configurationDirectory.h"

#include "tests/fixtures/scopedEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(configurationDirectory, liesUnderTheRootPrefixWithoutTrailingSeparatorAndIsNotCreated) {
    // The trailing separator checks that no second one is put in before etc.
    std::string root = testing::TempDir() + "qv-root-" + std::to_string(::getpid()) + "/";
    wxString folder;
    {
        scopedEnvironment prefix("QV_ROOT", root.c_str());
        folder = getConfigurationDirectory();
    }
    EXPECT_EQ(folder.ToStdString(), root + "etc/Quorvel");
    struct stat info;
    EXPECT_NE(stat(folder.ToStdString().c_str(), &info), 0) << "the folder is not created";
    EXPECT_EQ(getConfigurationDirectory(), "/etc/Quorvel");
    EXPECT_EQ(configurationFilePath(), "/etc/Quorvel/qv.xml");
}
