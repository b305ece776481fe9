#include "platform/pathNames.h"
#include "service/dirMonitorWin32.h"
#include "tests/fixtures/mountNamespace.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/service/awaitClockPast.h"
#include "tests/service/monitorRecorder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A change-notification monitor on a tree in a scratch folder, with a folder "store" in it, and a
// folder outside the tree. The test mounts over them in the test program's own namespace.
class mountedTree {
public:
    mountedTree() { tree.makeDirectories("store"); }

    // The path of a folder of the tree ("" is its root).
    std::string at(const std::string& relative) const {
        return relative.empty() ? tree.path() : tree / relative;
    }

    bool watch() { return monitor.watch(tree.path(), &recorder, nullptr); }

    void mountTmpfs(const std::string& relative) { keep(scopedMount::tmpfs(at(relative))); }
    void mountTmpfsOutside() { keep(scopedMount::tmpfs(other.path())); }
    void bind(const std::string& from, const std::string& relative) {
        keep(scopedMount::bind(from, at(relative)));
    }
    // Unmounts the latest mount on the folder.
    void unmount(const std::string& relative) {
        auto mounted = std::find_if(mounts.rbegin(), mounts.rend(), [&](const scopedMount& m) {
            return m.path() == at(relative) && m.error().empty();
        });
        ASSERT_NE(mounts.rend(), mounted) << relative;
        ASSERT_TRUE(mounted->unmount()) << relative;
    }

    // What the monitor reports until a marker written into the folder (relative to the tree) is
    // reported, sorted, markers left out. A folder that a mount shows anew is watched once the
    // monitor has compared the tree with the mount table: the marker comes then at the earliest,
    // with everything else that the folder holds and counts as arrived.
    std::vector<std::string> changesUntilMarker(const std::string& folder) {
        const std::string marker = joinPath(folder, "marker-" + std::to_string(markers++));
        tree.write(marker, "");
        EXPECT_TRUE(recorder.checkUntil(monitor, [&](const std::string& event) {
            return event == "added " + marker;
        })) << marker;
        std::vector<std::string> changes;
        for (const std::string& event : recorder.takeChanges()) {
            if (event.find("marker-") == std::string::npos) {
                changes.push_back(event);
            }
        }
        std::sort(changes.begin(), changes.end());
        return changes;
    }

    scratchFolder tree;
    scratchFolder other;
    monitorRecorder recorder;
    dirMonitorWin32 monitor;

private:
    void keep(scopedMount mount) {
        ASSERT_EQ("", mount.error());
        mounts.push_back(std::move(mount));
    }

    // Declared after the folders: unmounted before they are removed.
    std::vector<scopedMount> mounts;
    int markers = 0;
};

class dirMonitorWin32Mounts : public testing::Test {
protected:
    void SetUp() override {
        if (!mountNamespace::refusal().empty()) {
            GTEST_SKIP() << mountNamespace::refusal();
        }
    }
};

// A file counts as arrived when its change time is at or after the last look, and the file system
// may stamp a change up to a clock tick later than the clock that looks are read from shows: a
// file written moments before a look can carry the same stamp as one written after it. A file
// that a later look must find old therefore waits for the clock to pass it first.
struct mountStep {
    std::function<void(mountedTree& t)> act;
    // The folder that the step shows anew, or one watched all along: the marker goes there.
    const char* folder;
    std::vector<std::string> expected;
};

struct mountCase {
    const char* name;
    // Before the monitor starts.
    std::function<void(mountedTree& t)> before;
    std::vector<mountStep> steps;
};

const auto nothing = [](mountedTree&) {};

const mountCase mountCases[] = {
    {"a tmpfs mounted over a folder, and a folder made on it",
     nothing,
     {{[](auto& t) {
           t.mountTmpfs("store");
           t.tree.write("store/take.au");
       },
       "store",
       {"added store/take.au"}},
      {[](auto& t) {
           t.tree.makeDirectories("store/day");
           t.tree.write("store/day/take.au");
       },
       "store/day",
       {"added store/day", "added store/day/take.au"}}}},
    {"a tmpfs unmounted: the folder beneath, whose older files are no news",
     [](auto& t) {
         t.tree.write("store/beneath.au");
         awaitClockPast(t.tree / "store/beneath.au");
         t.mountTmpfs("store");
     },
     {{[](auto& t) { t.tree.write("store/take.au"); }, "store", {"added store/take.au"}},
      {[](auto& t) {
           t.unmount("store");
           t.tree.write("store/after.au");
       },
       "store",
       {"added store/after.au"}}}},
    {"mounted, unmounted and mounted again",
     nothing,
     {{[](auto& t) {
           t.mountTmpfs("store");
           t.tree.write("store/a.au");
       },
       "store",
       {"added store/a.au"}},
      {[](auto& t) {
           t.unmount("store");
           t.tree.write("store/b.au");
       },
       "store",
       {"added store/b.au"}},
      {[](auto& t) {
           t.mountTmpfs("store");
           t.tree.write("store/c.au");
       },
       "store",
       {"added store/c.au"}}}},
    {"a folder bound over a folder, and unbound",
     [](auto& t) {
         t.other.write("old.au");
         awaitClockPast(t.other / "old.au");
     },
     {{[](auto& t) {
           t.bind(t.other.path(), "store");
           t.tree.write("store/take.au");
       },
       "store",
       {"added store/take.au"}},
      {[](auto& t) {
           t.unmount("store");
           t.tree.write("store/after.au");
       },
       "store",
       {"added store/after.au"}}}},
    {"a mount over a folder deeper in the tree",
     [](auto& t) { t.tree.makeDirectories("a/b/c"); },
     {{[](auto& t) {
           t.mountTmpfs("a/b");
           t.tree.write("a/b/take.au");
       },
       "a/b",
       {"added a/b/take.au"}}}},
    {"a mount over a folder of a mounted store, and unmounted",
     nothing,
     {{[](auto& t) {
           t.mountTmpfs("store");
           t.tree.makeDirectories("store/inner");
           t.tree.write("store/inner/x.au");
       },
       "store",
       {"added store/inner", "added store/inner/x.au"}},
      {[](auto& t) {
           // x.au is hidden by this mount and shown again by the unmount that follows, where it
           // must be older than the look taken after this mount.
           awaitClockPast(t.tree / "store/inner/x.au");
           t.mountTmpfs("store/inner");
           t.tree.write("store/inner/take.au");
       },
       "store/inner",
       {"added store/inner/take.au"}},
      {[](auto& t) {
           t.unmount("store/inner");
           t.tree.write("store/inner/back.au");
       },
       "store/inner",
       {"added store/inner/back.au"}}}},
    {"a mount outside the tree changes nothing",
     [](auto& t) {
         t.tree.write("store/old.au");
         awaitClockPast(t.tree / "store/old.au");
     },
     {{[](auto& t) {
           t.mountTmpfsOutside();
           t.tree.write("store/take.au");
       },
       "store",
       {"added store/take.au"}}}},
};

} // namespace

// A recorder's store is often mounted over a folder inside the watched tree, and unmounted and
// mounted again later: each time, whatever the folder's path names now is watched, with what it
// holds, and a new file there is reported.
TEST_F(dirMonitorWin32Mounts, aFileSystemMountedOverAFolderOfTheTreeIsWatched) {
    for (const mountCase& c : mountCases) {
        SCOPED_TRACE(c.name);
        mountedTree t;
        c.before(t);
        ASSERT_TRUE(t.watch());
        int step = 0;
        for (const mountStep& s : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++step));
            s.act(t);
            EXPECT_EQ(s.expected, t.changesUntilMarker(s.folder));
        }
    }
}

// The files a mount shows in place of a watched directory count as arrived only when they changed
// after the old directory was last looked at: an older file on a store mounted in is no new audio,
// while one written after the mount, before the monitor noticed it, is.
TEST_F(dirMonitorWin32Mounts, aMountShowsAsArrivedOnlyWhatChangedAfterTheLastLook) {
    for (const char* folder : {"", "store"}) {
        SCOPED_TRACE(*folder ? "a folder of the tree" : "the watched root");
        mountedTree t;
        ASSERT_TRUE(t.watch());
        // Older than the last arrival, newer than the start of watching.
        t.other.write("stale.au");
        awaitClockPast(t.other / "stale.au");
        t.tree.write(joinPath(folder, "first.au"));
        EXPECT_EQ(std::vector<std::string>({"added " + joinPath(folder, "first.au")}),
                  t.changesUntilMarker(folder));

        t.bind(t.other.path(), folder);
        t.tree.write(joinPath(folder, "new.au"));
        EXPECT_EQ(std::vector<std::string>({"added " + joinPath(folder, "new.au")}),
                  t.changesUntilMarker(folder));
    }
}
