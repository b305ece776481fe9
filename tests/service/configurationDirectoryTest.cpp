#include "service/configurationDirectory.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(configurationDirectory, liesUnderTheRootPrefixWithoutTrailingSeparatorAndIsNotCreated) {
    std::string root = testing::TempDir() + "qv-root-" + std::to_string(::getpid()) + "/";
    setenv("QV_ROOT", root.c_str(), 1);
    wxString folder = getConfigurationDirectory();
    unsetenv("QV_ROOT");
    EXPECT_EQ(folder.ToStdString(), root + "etc/Quorvel");
    struct stat info;
    EXPECT_NE(stat(folder.ToStdString().c_str(), &info), 0) << "the folder is not created";
    EXPECT_EQ(getConfigurationDirectory(), "/etc/Quorvel");
}
