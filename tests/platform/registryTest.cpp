/*
 * Tests registryKey, which keeps each key as a folder under var/lib/registry/HKEY_LOCAL_MACHINE in
 * the scratch root. Each value becomes a file that holds its type name, a newline, then its data.
 * Key paths and value names that could escape their folder are refused.
 */
#include "platform/registry.h"

#include "tests/fixtures/scratchRoot.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(registryKey, aKeyIsAFolderAndEachValueAFileWithTypeAndData) {
    scratchRoot root;
    registryKey key;
    ASSERT_TRUE(key.create("SOFTWARE\\Vendor\\Product"));
    EXPECT_TRUE(key.setExpandString("Path", "/opt/product/bin/tool"));
    // Setting the same name twice overwrites the value: the largest DWORD is replaced by 7, and
    // the file then reads "REG_DWORD\n7".
    EXPECT_TRUE(key.setDword("Count", 4294967295u));
    EXPECT_TRUE(key.setDword("Count", 7));
    std::string folder =
        root.path() + "/var/lib/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Vendor/Product";
    EXPECT_EQ(scratchRoot::readAll(folder + "/Path"), "REG_EXPAND_SZ\n/opt/product/bin/tool");
    EXPECT_EQ(scratchRoot::readAll(folder + "/Count"), "REG_DWORD\n7");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2)
        << "no temporary file is left behind";
}

TEST(registryKey, pathsAndNamesThatWouldLeaveTheirKeyAreRefused) {
    scratchRoot root;
    // Refused are an empty path, an empty component, "." and "..", a forward slash, and a trailing
    // backslash.
    for (const char* path : {"", "A\\\\B", "..", "A\\..\\..\\..\\etc", "A/B", "A\\.", "A\\"}) {
        registryKey key;
        EXPECT_FALSE(key.create(path)) << path;
        // When create fails the key stays closed, so any later set fails too.
        EXPECT_FALSE(key.setDword("Value", 1)) << "a key that was not created stays closed";
    }
    registryKey key;
    ASSERT_TRUE(key.create("A"));
    for (const char* name : {"", ".", "..", "../B", "x/y"}) {
        EXPECT_FALSE(key.setDword(name, 1)) << name;
    }
    // The recursive walk finds exactly two entries, so none of the refused paths or names created
    // anything.
    EXPECT_EQ(
        std::distance(
            std::filesystem::recursive_directory_iterator(root.path() + "/var/lib/registry"), {}),
        2)
        << "only HKEY_LOCAL_MACHINE and A exist";
}
