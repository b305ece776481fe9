#include "service/dirMonitorWin32.h"

#include "platform/waitDeadline.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/secondStampDisk.h"
#include "tests/service/awaitClockPast.h"
#include "tests/service/monitorRecorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A change-notification monitor watching a temporary tree.
class watchedDirectory {
public:
    bool start() {
        int size = 0;
        bool watching = monitor.watch(tree.path(), &recorder, &size);
        EXPECT_EQ(-1, size) << "a directory has no size";
        return watching;
    }

    // Creates a marker file and checks until it is added; returns what came before it. The
    // system reports in order, so whatever the test did before is complete by then.
    std::vector<std::string> changesUntilMarker() {
        std::string marker = "marker-" + std::to_string(markers++);
        tree.write(marker, "");
        bool seen = recorder.checkUntil(
            monitor, [&](const std::string& event) { return event == "added " + marker; });
        EXPECT_TRUE(seen);
        std::vector<std::string> changes = recorder.takeChanges();
        if (seen) {
            changes.pop_back();
        }
        return changes;
    }

    scratchFolder tree;
    scratchFolder outside;
    monitorRecorder recorder;
    dirMonitorWin32 monitor;
    int markers = 0;
};

struct directoryCase {
    const char* name;
    std::function<void(const scratchFolder& tree, const scratchFolder& outside)> prepare;
    std::function<void(const scratchFolder& tree, const scratchFolder& outside)> act;
    std::vector<std::string> expected;
};

auto nothing = [](const scratchFolder&, const scratchFolder&) {};

std::vector<std::string> addedFiles(const std::string& directory, int count) {
    std::vector<std::string> added;
    for (int i = 0; i < count; ++i) {
        added.push_back("added " + directory + "/f" + std::to_string(i) + ".au");
    }
    return added;
}

const directoryCase directoryCases[] = {
    {"a created file is added by its bare name",
     nothing,
     [](auto& t, auto&) { t.write("take.au"); },
     {"added take.au"}},
    {"a tree made at once is added entry by entry",
     nothing,
     [](auto& t, auto&) {
         t.makeDirectories("a/b/c");
         t.write("a/b/c/take.au");
     },
     {"added a", "added a/b", "added a/b/c", "added a/b/c/take.au"}},
    {"files written into a new directory at once are each added once", nothing,
     [](auto& t, auto&) {
         t.makeDirectories("new");
         for (int i = 0; i < 20; ++i) {
             t.write("new/f" + std::to_string(i) + ".au");
         }
     },
     [] {
         std::vector<std::string> expected = {"added new"};
         std::vector<std::string> files = addedFiles("new", 20);
         expected.insert(expected.end(), files.begin(), files.end());
         return expected;
     }()},
    {"a rename inside the tree reports nothing",
     [](auto& t, auto&) { t.write("take.tmp"); },
     [](auto& t, auto&) { fs::rename(t / "take.tmp", t / "take.au"); },
     {}},
    {"a file moved in from outside is added",
     [](auto&, auto& o) { o.write("take.au"); },
     [](auto& t, auto& o) { fs::rename(o / "take.au", t / "take.au"); },
     {"added take.au"}},
    {"a deleted file is removed",
     [](auto& t, auto&) { t.write("old.au"); },
     [](auto& t, auto&) { fs::remove(t / "old.au"); },
     {"removed old.au"}},
};

struct comebackCase {
    const char* name;
    // Takes the watched directory away.
    std::function<void(const scratchFolder& tree, const scratchFolder& outside)> away;
    // Puts a directory there again, with what arrived meanwhile.
    std::function<void(const scratchFolder& tree, const scratchFolder& outside)> back;
    std::vector<std::string> expected;
};

const comebackCase comebackCases[] = {
    {"deleted and made again",
     [](auto& t, auto&) { fs::remove_all(t.path()); },
     [](auto& t, auto&) {
         t.makeDirectories("sub");
         t.write("sub/take.au");
         t.write("old.au");
     },
     {"added old.au", "added sub", "added sub/take.au"}},
    {"renamed away and made again",
     [](auto& t, auto& o) { fs::rename(t.path(), o / "archived"); },
     [](auto& t, auto&) { t.write("take.au"); },
     {"added take.au"}},
    {"renamed away and back, with one new file",
     [](auto& t, auto& o) { fs::rename(t.path(), o / "archived"); },
     [](auto& t, auto& o) {
         fs::remove(t.path());
         fs::rename(o / "archived", t.path());
         t.write("take.au");
     },
     {"added take.au"}},
};

} // namespace

TEST(dirMonitorWin32, reportsAddedAndRemovedEntriesOfTheWholeTree) {
    for (const directoryCase& c : directoryCases) {
        SCOPED_TRACE(c.name);
        watchedDirectory watched;
        c.prepare(watched.tree, watched.outside);
        ASSERT_TRUE(watched.start());
        c.act(watched.tree, watched.outside);
        std::vector<std::string> changes = watched.changesUntilMarker();
        // Files written in a burst may show up in any order.
        std::sort(changes.begin(), changes.end());
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, changes);
    }
}

TEST(dirMonitorWin32, idlesOnlyWhenAWaitEndsWithoutACompletion) {
    watchedDirectory watched;
    watched.tree.write("take.au", "abc");
    ASSERT_TRUE(watched.start());
    watched.monitor.check(0);
    EXPECT_EQ(std::vector<std::string>({"idle"}), watched.recorder.events);
    watched.recorder.events.clear();

    // Writing completes the request with records that report nothing: no idle either.
    watched.tree.append("take.au", "more");
    watched.monitor.check(20000);
    EXPECT_EQ(std::vector<std::string>(), watched.recorder.events);
}

TEST(dirMonitorWin32, aPathThatDoesNotExistCannotBeWatched) {
    scratchFolder tree;
    monitorRecorder recorder;
    dirMonitorWin32 monitor;
    int size = 0;
    EXPECT_FALSE(monitor.watch(tree / "missing", &recorder, &size));
    EXPECT_EQ(-1, size);
}

TEST(dirMonitorWin32, aBurstBeyondTheBufferIsReportedWholeEachEntryOnce) {
    scratchFolder logs;
    debugOutputCapture debug(logs / "debug.txt");
    watchedDirectory watched;
    watched.tree.makeDirectories("old/inner");
    watched.tree.write("old/inner/old.au");
    watched.outside.write("moved.au");
    awaitClockPast(watched.tree / "old/inner/old.au");
    ASSERT_TRUE(watched.start());
    const int burst = 3000;
    std::multiset<std::string> expected = {"added moved.au", "added new"};
    for (int i = 0; i < burst; ++i) {
        if (i == burst / 2) {
            watched.tree.makeDirectories("new");
            fs::rename(watched.outside / "moved.au", watched.tree / "moved.au");
        }
        const std::string name =
            (i % 10 == 0 && i > burst / 2 ? "new/f" : "f") + std::to_string(i) + ".au";
        watched.tree.write(name, "");
        expected.insert("added " + name);
    }
    // Markers written after the burst can be lost too: a new one goes out after every idle.
    int marker = 0;
    bool markerSeen = watched.recorder.checkUntil(watched.monitor, [&](const std::string& e) {
        if (e == "idle") {
            watched.tree.write("marker-" + std::to_string(marker++), "");
        }
        return e.compare(0, 13, "added marker-") == 0;
    });
    ASSERT_TRUE(markerSeen);
    std::multiset<std::string> added;
    for (const std::string& event : watched.recorder.takeChanges()) {
        if (event.compare(0, 13, "added marker-") != 0) {
            added.insert(event);
        }
    }
    EXPECT_EQ(expected, added);
    EXPECT_NE(std::string::npos, debug.text().find("Changes lost.\n"));
}

// A file system may keep time stamps in whole seconds: an entry made in the second of the last
// request, after it, bears a stamp before the request and has still arrived since.
TEST(dirMonitorWin32, aBurstOnAFileSystemWithStampsInWholeSecondsIsReportedWhole) {
    scratchFolder place;
    secondStampDisk disk(place.path());
    if (!disk.mounted()) {
        GTEST_SKIP() << "no ext4 file system with small inodes can be mounted here";
    }
    const std::string root = disk.path() + "/recordings";
    fs::create_directory(root);
    // Early in a second, told by a file outside the watched tree: the burst begins in the second
    // of the request.
    std::ofstream(disk.path() + "/clock") << "x";
    const changeInstant clockStamp = statusChange((disk.path() + "/clock").c_str());
    ASSERT_EQ(0, clockStamp % 1000000000) << "stamps in whole seconds";
    while (changeFloorNow() < clockStamp + 1000000000) {
        std::this_thread::yield();
    }
    monitorRecorder recorder;
    dirMonitorWin32 monitor;
    ASSERT_TRUE(monitor.watch(root, &recorder, nullptr));
    std::set<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "f" + std::to_string(i) + ".au";
        std::ofstream(root + "/" + name) << "";
        expected.insert("added " + name);
    }
    int marker = 0;
    ASSERT_TRUE(recorder.checkUntil(monitor, [&](const std::string& e) {
        if (e == "idle") {
            std::ofstream(root + "/marker-" + std::to_string(marker++)) << "";
        }
        return e.compare(0, 13, "added marker-") == 0;
    }));
    // When the burst outruns the change buffer after part of it was already handed over, the
    // search by change times also finds that part again, as it must not miss a file made in the
    // same second: a file may come twice, but none may be missing and none made up.
    std::set<std::string> added;
    for (const std::string& event : recorder.takeChanges()) {
        if (event.compare(0, 13, "added marker-") != 0) {
            added.insert(event);
        }
    }
    EXPECT_EQ(expected, added);
}

TEST(dirMonitorWin32, aDirectoryThatComesBackIsWatchedAgainWithWhatArrivedMeanwhile) {
    for (const comebackCase& c : comebackCases) {
        SCOPED_TRACE(c.name);
        watchedDirectory watched;
        watchedDirectory fence;
        watched.tree.write("old.au");
        awaitClockPast(watched.tree / "old.au");
        ASSERT_TRUE(watched.start());
        ASSERT_TRUE(fence.start());
        monitorRecorder& recorder = watched.recorder;

        c.away(watched.tree, watched.outside);
        // Every watch of the process reads one queue of the system in order: once a change made
        // after the directory went is through, so is the directory's end, however busy the
        // machine.
        EXPECT_EQ(std::vector<std::string>(), fence.changesUntilMarker());
        // The removals come first; then the request fails and no other is accepted.
        ASSERT_TRUE(
            recorder.checkUntil(watched.monitor, [](const std::string& e) { return e == "idle"; }));
        recorder.events.clear();
        // While nothing is there, the monitor idles as always.
        watched.monitor.check(10);
        watched.monitor.check(10);
        EXPECT_EQ(std::vector<std::string>({"idle", "idle"}), recorder.events);
        recorder.events.clear();

        fs::create_directories(watched.tree.path());
        c.back(watched.tree, watched.outside);
        watched.monitor.check(1000);
        std::vector<std::string> changes = recorder.takeChanges();
        std::sort(changes.begin(), changes.end());
        EXPECT_EQ(c.expected, changes) << "within the first round";
        watched.tree.write("later.au");
        EXPECT_EQ(std::vector<std::string>({"added later.au"}), watched.changesUntilMarker());
    }
}

TEST(dirMonitorWin32, aWaitRightAfterAChangeRunsItsWholeTimeout) {
    watchedDirectory watched;
    ASSERT_TRUE(watched.start());
    watched.monitor.check(0); // a quiet wait: the next may end early, at the monitor's phase
    watched.tree.write("take.au", "");
    watched.monitor.check(20000);
    EXPECT_EQ(std::vector<std::string>({"idle", "added take.au"}), watched.recorder.events);
    // Quiet means no change for the whole wait, however the waits of idle monitors fall.
    const auto start = std::chrono::steady_clock::now();
    watched.monitor.check(1000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ("idle", watched.recorder.events.back());
}

TEST(dirMonitorWin32, isReleasedWhileChangesPourIn) {
    scratchFolder tree;
    std::atomic<bool> stop(false);
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            tree.write("churn-" + std::to_string(i % 50));
        }
    });
    monitorRecorder recorder;
    for (int i = 0; i < 100; ++i) {
        auto monitor = std::make_unique<dirMonitorWin32>();
        ASSERT_TRUE(monitor->watch(tree.path(), &recorder, nullptr));
        monitor->check(0);
    }
    stop = true;
    writer.join();
}

// A single watched file: its size and changes, through its directory.
class watchedFile : public ::testing::Test {
protected:
    void SetUp() override {
        tree.write("take.au", "abc");
        tree.makeDirectories("sub");
        int size = 0;
        ASSERT_TRUE(monitor.watch(tree / "take.au", &recorder, &size));
        EXPECT_EQ(3, size);
    }

    // Writes over the start of the file without changing its size.
    void overwriteInPlace(const std::string& text) {
        int fd = ::open((tree / "take.au").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ssize_t(text.size()), ::write(fd, text.data(), text.size()));
        ::close(fd);
    }

    // Replaces the file by a rename, which reports no modification of it.
    void replaceWith(const std::string& content) {
        scratchFolder elsewhere;
        elsewhere.write("replacement", content);
        fs::rename(elsewhere / "replacement", tree / "take.au");
    }

    scratchFolder tree;
    monitorRecorder recorder;
    dirMonitorWin32 monitor;
};

TEST_F(watchedFile, aChangeOfSizeIsReportedWithTheNewSize) {
    tree.append("take.au", "de");
    ASSERT_TRUE(recorder.checkUntil(monitor, [](const std::string& e) { return e == "changed"; }));
    EXPECT_EQ(std::vector<std::string>({"sizeChanged 5", "changed"}), recorder.takeChanges());
}

TEST_F(watchedFile, aChangeThatKeepsTheSizeReportsNothing) {
    overwriteInPlace("xyz");
    monitor.check(20000);
    EXPECT_EQ(std::vector<std::string>(), recorder.events);
}

TEST_F(watchedFile, aTimeoutThatFindsTheSizeChangedReportsIt) {
    replaceWith("a longer take");
    monitor.check(20000);
    EXPECT_EQ(std::vector<std::string>(), recorder.events) << "a rename is no modification";
    monitor.check(0);
    EXPECT_EQ(std::vector<std::string>({"sizeChanged 13", "changed"}), recorder.events);
}

TEST_F(watchedFile, aFileOfTheSameNameInASubDirectoryDoesNotCount) {
    replaceWith("a longer take");
    monitor.check(20000);
    tree.write("sub/take.au", "");
    monitor.check(20000);
    tree.append("sub/take.au", "other");
    monitor.check(20000);
    EXPECT_EQ(std::vector<std::string>(), recorder.events);
}

TEST_F(watchedFile, aDeletedFileReportsTheSizeOfAMissingFile) {
    fs::remove(tree / "take.au");
    monitor.check(20000);
    monitor.check(0);
    EXPECT_EQ(std::vector<std::string>({"sizeChanged 4294967295", "changed"}),
              recorder.takeChanges());
}

TEST_F(watchedFile, anUnchangedSizeIsTracedAndIdles) {
    scratchFolder logs;
    debugOutputCapture debug(logs / "debug.txt");
    monitor.check(0);
    EXPECT_EQ(std::vector<std::string>({"idle"}), recorder.events);
    EXPECT_EQ("File size unchanged: 3.\n", debug.text());
}

TEST(dirMonitorWin32, aSecondWatchLeavesTheFirstDirectory) {
    scratchFolder first;
    watchedDirectory second;
    dirMonitorWin32& monitor = second.monitor;
    ASSERT_TRUE(monitor.watch(first.path(), &second.recorder, nullptr));
    ASSERT_TRUE(second.start());
    first.write("forgotten.au", "");
    second.tree.write("take.au", "");
    EXPECT_EQ(std::vector<std::string>({"added take.au"}), second.changesUntilMarker());
}

TEST(dirMonitorWin32, aFileWithANameBeyondAsciiIsWatched) {
    scratchFolder tree;
    const std::string name = "Aufnahme-\xc3\xbc.au";
    tree.write(name, "abc");
    monitorRecorder recorder;
    dirMonitorWin32 monitor;
    int size = 0;
    ASSERT_TRUE(monitor.watch(tree / name, &recorder, &size));
    EXPECT_EQ(3, size);
    tree.append(name, "de");
    monitor.check(20000);
    EXPECT_EQ(std::vector<std::string>({"sizeChanged 5", "changed"}), recorder.events);
}

// Idle monitors must not all wake at the same instant, as a crowd of threads that makes the
// system's load soar for a moment every second: they wake in small crowds, each crowd at a phase
// of its own.
TEST(dirMonitorWin32, idleMonitorsWakeInSmallCrowdsApart) {
    const int monitors = 3 * wakeInstants;
    std::vector<std::unique_ptr<watchedDirectory>> watched;
    for (int n = 0; n < monitors; ++n) {
        watched.emplace_back(new watchedDirectory);
        ASSERT_TRUE(watched.back()->start());
    }
    const long long second = 1000000000LL;
    std::vector<long long> phases(monitors);
    std::vector<std::thread> threads;
    for (int n = 0; n < monitors; ++n) {
        threads.emplace_back([&, n] {
            watched[n]->monitor.check(0); // quiet: the next wait may end early
            watched[n]->monitor.check(1000);
            phases[n] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count() %
                        second;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int n = 0; n < monitors; ++n) {
        EXPECT_EQ(std::vector<std::string>({"idle", "idle"}), watched[n]->recorder.events);
    }
    // A crowd wakes within a few milliseconds; a late wake-up on a busy machine only spreads
    // the wake-ups further.
    std::sort(phases.begin(), phases.end());
    const long long window = 20000000LL;
    int together = 0;
    for (int first = 0, last = 0; last < monitors; ++last) {
        while ((phases[last] - phases[first] + second) % second >= window) {
            ++first;
        }
        together = std::max(together, last - first + 1);
    }
    EXPECT_LT(together, monitors) << "not all at once";
    long long widestGap = phases.front() + second - phases.back();
    for (int n = 1; n < monitors; ++n) {
        widestGap = std::max(widestGap, phases[n] - phases[n - 1]);
    }
    EXPECT_GT(second - widestGap, second / 10) << "wake-ups spread over the second";
}
