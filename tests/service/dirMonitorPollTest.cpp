#include "service/dirMonitorPoll.h"

#include "tests/fixtures/awaiting.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/smallStack.h"
#include "tests/service/awaitClockPast.h"
#include "tests/service/testPacer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using awaiting::mustEnd;
using events = std::vector<std::string>;

namespace {

struct recorder : dirUpdateVisitor {
    void changed() override { seen.push_back("changed"); }
    void sizeChanged(unsigned long size) override {
        seen.push_back("size " + std::to_string(size));
    }
    void added(const std::string& path) override { seen.push_back("+" + path); }
    void removed(const std::string& path) override { seen.push_back("-" + path); }
    void idle() override { ++idles; }

    events seen;
    int idles = 0;
};

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void setLastWrite(const fs::path& path, time_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class dirMonitorPollTest : public testing::Test {
protected:
    dirMonitorPollTest()
        : root(watched.path()), outside(elsewhere.path()), threadsBefore(awaiting::threadCount()) {}

    ~dirMonitorPollTest() override { destroyMonitor(); }

    void watch(const fs::path& path, testPacer& p, int* size = nullptr) {
        pacer = &p;
        monitor.reset(new dirMonitorPoll(p));
        EXPECT_TRUE(monitor->watch(path.string(), &visitor, size));
    }

    void destroyMonitor() {
        if (pacer != nullptr) {
            pacer->release();
        }
        mustEnd("the destruction of the monitor", [this] { monitor.reset(); });
        awaitHelpersGone();
    }

    // Every helper thread has ended: nothing can be queued any more.
    void awaitHelpersGone() {
        awaiting::until("the end of every helper thread",
                        [this] { return awaiting::threadCount() <= threadsBefore; });
    }

    // Checks until the visitor has seen what the condition asks for.
    template <typename P> void checkUntil(const char* what, P condition) {
        const auto end = std::chrono::steady_clock::now() + awaiting::deadline;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                awaiting::hung(what);
            }
            monitor->check(20);
        }
    }

    void checkUntilSeen(const std::string& event) {
        checkUntil(event.c_str(), [&] {
            return std::find(visitor.seen.begin(), visitor.seen.end(), event) != visitor.seen.end();
        });
    }

    void checkUntilCount(std::size_t n) {
        checkUntil("the expected number of events", [&] { return visitor.seen.size() >= n; });
    }

    // What one check of a queue that holds nothing more delivers.
    void expectOnlyIdle() {
        const events before = visitor.seen;
        const int idles = visitor.idles;
        monitor->check(0);
        EXPECT_EQ(visitor.seen, before);
        EXPECT_EQ(visitor.idles, idles + 1);
    }

    scratchFolder watched;
    scratchFolder elsewhere;
    const fs::path root;
    const fs::path outside;
    int threadsBefore;
    recorder visitor;
    testPacer freePacer;
    testPacer stepped{true};
    testPacer* pacer = nullptr;
    std::unique_ptr<dirMonitorPoll> monitor;
};

} // namespace

TEST_F(dirMonitorPollTest, aPathThatDoesNotExistIsIdleUntilADirectoryIsMadeThere) {
    const fs::path later = root / "later";
    int size = -7;
    watch(later, stepped, &size);
    EXPECT_EQ(size, -7);
    stepped.awaitRounds(1);
    for (int n = 0; n < 3; ++n) {
        expectOnlyIdle();
    }

    writeFile(later / "sub" / "take.au", "x");
    writeFile(later / "first.au", "x");
    stepped.step();
    stepped.awaitRounds(3); // the helper of the directory, and the new one of its sub-directory
    checkUntilCount(3);
    EXPECT_EQ(visitor.seen, (events{"+first.au", "+sub/", "+sub/take.au"}));
    stepped.release();
    writeFile(later / "sub" / "second.au", "x");
    checkUntilSeen("+sub/second.au");
}

TEST_F(dirMonitorPollTest, aDirectoryMovedInWhereNoneWasReportsOnlyWhatArrivedSinceTheWatch) {
    writeFile(outside / "old" / "old.au", "x");
    writeFile(outside / "old" / "keep" / "inner.au", "x");
    awaitClockPast(outside / "old" / "keep" / "inner.au");
    const fs::path later = root / "later";
    watch(later, stepped);
    stepped.awaitRounds(1);

    fs::rename(outside / "old", later);
    writeFile(later / "new.au", "x");
    writeFile(later / "keep" / "fresh.au", "x");
    stepped.step();
    stepped.awaitRounds(3);
    checkUntilCount(2);
    expectOnlyIdle();
    EXPECT_EQ(visitor.seen, (events{"+keep/fresh.au", "+new.au"}));
}

TEST_F(dirMonitorPollTest, newFilesAndDirectoriesAtAnyDepthAreReportedOnceAndExistingOnesNot) {
    writeFile(root / "old.txt", "x");
    writeFile(root / "olddir" / "inner", "x");
    int size = -7;
    watch(root, freePacer, &size);
    EXPECT_EQ(size, -7) << "a directory has no size";

    writeFile(root / "new.au", "x");
    writeFile(root / "a" / "b" / "c" / "deep.au", "x");
    writeFile(root / "olddir" / "fresh", "x");
    const events expected = {"+new.au",        "+a/",          "+a/b/", "+a/b/c/",
                             "+a/b/c/deep.au", "+olddir/fresh"};
    checkUntil("every new entry", [&] {
        return std::all_of(expected.begin(), expected.end(), [&](const std::string& e) {
            return std::count(visitor.seen.begin(), visitor.seen.end(), e) > 0;
        });
    });
    // Whatever a helper still had to say about these changes comes before the marker's event.
    writeFile(root / "zz-marker", "x");
    checkUntilSeen("+zz-marker");
    events seen = visitor.seen;
    seen.erase(std::find(seen.begin(), seen.end(), "+zz-marker"));
    auto position = [&](const std::string& e) { return std::find(seen.begin(), seen.end(), e); };
    EXPECT_LT(position("+a/"), position("+a/b/"));
    EXPECT_LT(position("+a/b/"), position("+a/b/c/"));
    EXPECT_LT(position("+a/b/c/"), position("+a/b/c/deep.au"));
    std::sort(seen.begin(), seen.end());
    events sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(seen, sortedExpected);
}

TEST_F(dirMonitorPollTest, renamesInsideTheTreeAreTheNewNamesAddedThenTheOldOnesRemoved) {
    writeFile(root / "x.wav", "x");
    writeFile(root / "dir" / "inner.au", "x");
    watch(root, stepped);
    stepped.awaitRounds(2); // both helpers wait between rounds: nobody is listing

    // A listing is no snapshot: renamed while a listing runs, an entry may show under both names
    // or under neither, and its two events then come from two listings.
    fs::rename(root / "x.wav", root / "y.au");
    fs::rename(root / "dir", root / "dir2");
    stepped.release();
    checkUntilCount(5);
    EXPECT_EQ(visitor.seen, (events{"+dir2/", "+dir2/inner.au", "+y.au", "-dir", "-x.wav"}));
}

TEST_F(dirMonitorPollTest, aFileMovedInFromOutsideTheTreeIsAdded) {
    fs::create_directories(root / "sub");
    writeFile(outside / "moved.au", "x");
    watch(root / "./", freePacer); // the relative names do not depend on how the path was spelt

    fs::rename(outside / "moved.au", root / "sub" / "moved.au");
    checkUntilCount(1);
    EXPECT_EQ(visitor.seen, (events{"+sub/moved.au"}));
}

TEST_F(dirMonitorPollTest, aSubDirectoryThatVanishesIsReportedAloneWithoutSeparator) {
    writeFile(root / "gone" / "f1", "x");
    writeFile(root / "gone" / "deeper" / "f2", "x");
    watch(root, stepped);
    stepped.awaitRounds(3); // every helper waits between rounds

    // Gone while its helper was listing it, a directory would read as empty and its entries as
    // vanished; gone between two rounds, its helper ends and says nothing.
    fs::rename(root / "gone", outside / "gone");
    stepped.release();
    checkUntilSeen("-gone");
    writeFile(root / "marker", "x");
    checkUntilSeen("+marker");
    EXPECT_EQ(visitor.seen, (events{"-gone", "+marker"}));
}

TEST_F(dirMonitorPollTest, aModifiedFileInAWatchedDirectoryIsNotReported) {
    writeFile(root / "f.au", "x");
    watch(root, stepped); // one directory: one helper, whose rounds the test counts
    stepped.awaitRounds(1);

    writeFile(root / "f.au", "longer content");
    setLastWrite(root / "f.au", 1000000000);
    stepped.step();
    stepped.awaitRounds(2);
    expectOnlyIdle();
    EXPECT_TRUE(visitor.seen.empty());
}

TEST_F(dirMonitorPollTest, aSingleFileReportsChangesOfItsLastWriteSecondAndNothingOnDeletion) {
    const fs::path file = root / "take.au";
    const time_t start = 1700000000;
    writeFile(file, "12345");
    setLastWrite(file, start);
    int size = -7;
    watch(file, stepped, &size);
    EXPECT_EQ(size, 5);
    stepped.awaitRounds(1);

    // Rewritten within the second already recorded: not a change.
    writeFile(file, "12345678901");
    setLastWrite(file, start, 500000000);
    stepped.step();
    stepped.awaitRounds(2);
    expectOnlyIdle();

    setLastWrite(file, start + 7);
    stepped.step();
    stepped.awaitRounds(3);
    monitor->check(0);
    EXPECT_EQ(visitor.seen, (events{"changed"})) << "polling reports no size";
    expectOnlyIdle();

    fs::remove(file);
    stepped.step();
    awaitHelpersGone(); // the helper ends when its file has gone
    expectOnlyIdle();
    EXPECT_EQ(visitor.seen, (events{"changed"}));
}

TEST_F(dirMonitorPollTest, aWatchedDirectoryDeletedAndMadeAgainIsWatchedAgain) {
    writeFile(root / "a" / "f", "x");
    writeFile(root / "g", "x");
    fs::create_directories(root / "b" / "c");
    watch(root, stepped);
    stepped.awaitRounds(4); // the helpers of the root, a, b and b/c wait between rounds

    fs::remove_all(root);
    // The helpers of the sub-directories end; the root's goes on and finds nothing there.
    stepped.release();
    stepped.awaitRounds(4 + 20);
    awaiting::until("the end of the sub-directories' helpers",
                    [this] { return awaiting::threadCount() <= threadsBefore + 1; });
    // Removals seen while the tree was being taken apart may still wait; nothing appeared.
    for (int n = 0; n < 20 && visitor.idles == 0; ++n) {
        monitor->check(0);
    }
    for (const std::string& event : visitor.seen) {
        EXPECT_EQ(event[0], '-') << event;
    }
    visitor.seen.clear();
    expectOnlyIdle();

    writeFile(root / "new.au", "x");
    checkUntilSeen("+new.au");
    EXPECT_EQ(visitor.seen, (events{"+new.au"}));
}

TEST_F(dirMonitorPollTest, aBurstOfThousandsOfFilesIsDeliveredOneByOneEachOnce) {
    fs::create_directories(root / "sub");
    watch(root, freePacer);
    std::map<std::string, int> expected;
    for (int n = 0; n < 3000; ++n) {
        const std::string name = (n % 6 == 0 ? "sub/" : "") + std::to_string(n) + ".au";
        writeFile(root / name, "x");
        expected["+" + name] = 1;
    }
    const int idlesBefore = visitor.idles;
    std::size_t delivered = 0;
    checkUntil("every file of the burst", [&] {
        EXPECT_LE(visitor.seen.size(), delivered + 1) << "more than one event in one check";
        delivered = visitor.seen.size();
        return delivered >= expected.size();
    });
    std::map<std::string, int> seen;
    for (const std::string& event : visitor.seen) {
        ++seen[event];
    }
    EXPECT_EQ(seen, expected);
    EXPECT_GE(visitor.idles, idlesBefore);
}

TEST_F(dirMonitorPollTest, aTreeOfHundredsOfLevelsIsWatchedFromASmallStack) {
    fs::path bottom = root;
    for (int level = 0; level < 300; ++level) {
        bottom /= "d";
    }
    fs::create_directories(bottom);
    runOnSmallStack(64 * 1024, [&] { watch(root, freePacer); });
    writeFile(bottom / "take.au", "x");
    checkUntilSeen("+" + fs::relative(bottom / "take.au", root).string());
}

TEST_F(dirMonitorPollTest, noHelperOutlivesItsMonitorWhileSubDirectoriesAppear) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const fs::path tree = root / std::to_string(attempt);
        fs::create_directories(tree);
        watch(tree, freePacer);
        std::atomic<bool> stopCreating{false};
        awaiting::background creator([&] {
            for (int n = 0; n < 400 && !stopCreating; ++n) {
                writeFile(tree / std::to_string(n) / "inner" / "deeper" / "f.au", "x");
            }
        });
        checkUntilCount(visitor.seen.size() + 20);
        // The queue fills up from here on: helpers wait for room, relist and start helpers for
        // new sub-directories while the monitor is being destroyed.
        mustEnd("the destruction of a monitor with busy helpers", [&] { monitor.reset(); });
        stopCreating = true;
        creator.finish("the creation of sub-directories");
        awaitHelpersGone();
    }
}

// A monitor goes without waiting for its helpers' sleep between rounds, so that a stop or reload
// that ends many polling watches one after the other takes no longer than ending one.
TEST(dirMonitorPollEnd, helpersSleepingBetweenRoundsEndAtOnceWhenTheMonitorGoes) {
    // Sleeps an hour between rounds, unless the helper is told to stop.
    struct patientPacer : pollPacer {
        void betweenRounds(const waitFunction& wait) override {
            asleep.update([this] { ++sleepers; });
            wait(std::chrono::hours(1));
        }
        awaiting::board asleep;
        int sleepers = 0;
    } pacer;
    scratchFolder folder;
    writeFile(fs::path(folder.path()) / "a" / "b" / "take.au", "x");
    recorder visitor;
    auto monitor = std::make_unique<dirMonitorPoll>(pacer);
    ASSERT_TRUE(monitor->watch(folder.path(), &visitor, nullptr));
    pacer.asleep.await("every helper asleep", [&] { return pacer.sleepers >= 3; });
    mustEnd("the end of the monitor", [&] { monitor.reset(); });
}
