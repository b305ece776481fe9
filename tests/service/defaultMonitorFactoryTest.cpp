/*
 * Tests the default monitor factory. It asks a probe whether a path, or a file's directory,
 * accepts change requests, and returns a change-notification monitor when it does and a polling
 * one otherwise. Helpers read /proc/self/fd to list open descriptors and count inotify instances,
 * so the tests can show that probing leaks nothing and that two hundred change-notification
 * monitors share one instance. A recording probe is passed in to show that the factory asks it
 * about exactly the path it was given.
 */
#include "service/defaultMonitorFactory.h"

#include "service/changeRequestProbe.h"
#include "service/dirMonitorWin32.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/service/monitorRecorder.h"

#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Lists the link targets of this process's open descriptors in descriptor order, skipping . and ..
// entries. Reading at most 255 bytes into a zeroed 256-byte buffer keeps each target terminated.
std::vector<std::string> openDescriptors() {
    std::vector<std::string> targets;
    DIR* fds = opendir("/proc/self/fd");
    while (const dirent* entry = readdir(fds)) {
        char target[256] = {};
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (entry->d_name[0] != '.' && readlink(link.c_str(), target, sizeof target - 1) > 0) {
            targets.push_back(target);
        }
    }
    closedir(fds);
    return targets;
}

int notificationInstances() {
    int count = 0;
    for (const std::string& target : openDescriptors()) {
        // Adds one for each descriptor whose target names an inotify instance.
        count += target == "anon_inode:inotify";
    }
    return count;
}

// Only a dirMonitorWin32 counts as change notification; any other type is taken to be the polling
// monitor.
bool isChangeNotification(dirMonitor* monitor) {
    return dynamic_cast<dirMonitorWin32*>(monitor) != nullptr;
}

// Shared by every call of refuseEverything, so a test must clear it before it probes.
std::vector<std::string> probedPaths;

bool refuseEverything(const std::string& path) {
    probedPaths.push_back(path);
    return false;
}

} // namespace

TEST(defaultMonitorFactory, choosesByWhatTheProbeSays) {
    scratchFolder tree;
    tree.write("take.au", "abcd");
    struct factoryCase {
        const char* name;
        std::string path;
        bool changeNotification;
    } cases[] = {
        {"a directory", tree.path(), true},
        {"a file, probed through its directory", tree / "take.au", true},
        {"a path that does not exist", tree / "missing", false},
        {"a file in a directory that does not exist", tree / "missing/take.au", false},
    };
    for (const factoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<dirMonitor> monitor(defaultMonitorFactoryInstance(c.path));
        ASSERT_NE(nullptr, monitor);
        EXPECT_EQ(c.changeNotification, isChangeNotification(monitor.get()));
    }
}

TEST(defaultMonitorFactory, aFileGetsAMonitorThatWatchesItsSize) {
    scratchFolder tree;
    tree.write("take.au", "abcd");
    std::unique_ptr<dirMonitor> monitor(defaultMonitorFactoryInstance(tree / "take.au"));
    monitorRecorder recorder;
    int size = 0;
    ASSERT_TRUE(monitor->watch(tree / "take.au", &recorder, &size));
    EXPECT_EQ(4, size);
}

TEST(defaultMonitorFactory, aRefusedProbeGivesThePollingMonitor) {
    scratchFolder tree;
    defaultMonitorFactory refusing(refuseEverything);
    probedPaths.clear();
    std::unique_ptr<dirMonitor> monitor(refusing(tree.path()));
    EXPECT_FALSE(isChangeNotification(monitor.get()));
    EXPECT_EQ(std::vector<std::string>({tree.path()}), probedPaths);
}

TEST(changeRequestProbe, releasesEverythingItOpens) {
    scratchFolder tree;
    tree.makeDirectories("a/b");
    tree.write("a/take.au");
    // The snapshot is taken after the tree is built, so any descriptor left open by the fifty
    // rounds of probes shows up as a difference.
    std::vector<std::string> before = openDescriptors();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(acceptsChangeRequests(tree.path()));
        ASSERT_TRUE(acceptsChangeRequests(tree / "a/take.au"));
    }
    EXPECT_EQ(before, openDescriptors());
}

TEST(defaultMonitorFactory, twoHundredMonitorsWatchAtOnce) {
    const int count = 200;
    std::vector<std::unique_ptr<scratchFolder>> trees;
    std::vector<std::unique_ptr<monitorRecorder>> recorders;
    std::vector<std::unique_ptr<dirMonitor>> monitors;
    for (int i = 0; i < count; ++i) {
        trees.push_back(std::make_unique<scratchFolder>());
        recorders.push_back(std::make_unique<monitorRecorder>());
        monitors.emplace_back(defaultMonitorFactoryInstance(trees[i]->path()));
        ASSERT_TRUE(isChangeNotification(monitors[i].get()));
        ASSERT_TRUE(monitors[i]->watch(trees[i]->path(), recorders[i].get(), nullptr));
    }
    // All two hundred monitors run on a single inotify instance.
    EXPECT_EQ(1, notificationInstances());
    for (int i = 0; i < count; ++i) {
        // Files are written only after every watch is in place, so each monitor has an event of
        // its own to report.
        trees[i]->write("take-" + std::to_string(i) + ".au", "");
    }
    for (int i = 0; i < count; ++i) {
        std::string expected = "added take-" + std::to_string(i) + ".au";
        EXPECT_TRUE(recorders[i]->checkUntil(
            *monitors[i], [&](const std::string& event) { return event == expected; }))
            << "monitor " << i;
    }
}
