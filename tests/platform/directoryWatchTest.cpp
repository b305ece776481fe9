/*
 * Exercises directoryWatch against real directories through the Linux inotify facility that the
 * helpers find under /proc. Each watch is opened on a root, given one pending buffer with request,
 * and polled with wait, which reports completed with a byte count, timedOut or failed. The filled
 * buffer is parsed by changeRecordReader into records whose names are relative to the root.
 * watchedScratch wraps this cycle and uses marker entries, reported in order after the test's own
 * changes, to know when a step's records are complete. Other tests count inotify instances and
 * kernel watches, or hold changeHub's lock to stall its reader.
 */
#include "platform/directoryWatch.h"

#include "platform/changeHub.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/smallStack.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

// Lets EXPECT_EQ compare records and vectors of records, using only action and name.
bool operator==(const changeRecord& a, const changeRecord& b) {
    return a.action == b.action && a.name == b.name;
}

// gtest calls PrintTo to show records in failure messages; the table is indexed by the action's
// numeric value, and any value outside it prints as "?".
void PrintTo(const changeRecord& record, std::ostream* out) {
    static const char* const names[] = {"?",        "added",      "removed",
                                        "modified", "renamedOld", "renamedNew"};
    unsigned action = static_cast<unsigned>(record.action);
    *out << (action < 6 ? names[action] : "?") << " \"" << record.name << "\"";
}

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every request buffer here has this length; the burst and overflow tests make far more changes
// than fit, and lostCompletionsUntilMarker checks that no completion reports more than this.
const std::size_t requestLength = 1024;

// The descriptors of the kernel notification instances this process holds.
std::vector<std::string> notificationDescriptors() {
    // Each open descriptor is a symlink under /proc/self/fd, and inotify instances point at
    // anon_inode:inotify. readlink writes no terminator, hence the zeroed array and the length one
    // short of its size; "." and ".." fail readlink and are skipped.
    std::vector<std::string> descriptors;
    DIR* fds = opendir("/proc/self/fd");
    while (const dirent* entry = readdir(fds)) {
        char target[256] = {};
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) > 0 &&
            std::string(target) == "anon_inode:inotify") {
            descriptors.push_back(entry->d_name);
        }
    }
    closedir(fds);
    return descriptors;
}

// Counts instances, not watches: several tests compare this before and after creating or
// destroying watches.
int notificationInstances() {
    return static_cast<int>(notificationDescriptors().size());
}

// The directories the process's kernel notification instances watch.
int kernelWatches() {
    // Each watch of an instance appears in its fdinfo file as one line starting with "inotify
    // wd:", so counting those lines over all instances gives the process's kernel watches.
    int count = 0;
    const std::string watchLine = "inotify wd:";
    for (const std::string& descriptor : notificationDescriptors()) {
        std::ifstream info("/proc/self/fdinfo/" + descriptor);
        for (std::string line; std::getline(info, line);) {
            count += line.compare(0, watchLine.size(), watchLine) == 0;
        }
    }
    return count;
}

// A watch on a temporary tree with one request pending, and a way to read what it reports.
class watchedScratch {
public:
    // Opens on the tree and leaves one request pending; false if either step fails. Tests that
    // need a different order call `watch` directly.
    bool start() { return watch.open(tree.path()) && watch.request(buffer, buffer.size()); }

    // Creates a marker directory and collects every record up to its creation. The kernel
    // reports in order, so what the test did before the marker is complete once the marker
    // shows up. Making a directory is a single event, so nothing of the marker's own is still
    // queued after it.
    std::vector<changeRecord> recordsUntilMarker() {
        // Numbering the markers gives every call a fresh name, so an earlier marker's record
        // cannot end a later call.
        std::string marker = "marker-" + std::to_string(markers++);
        tree.makeDirectories(marker);
        std::vector<changeRecord> records;
        // A 20 s bound turns a lost marker into one failure instead of a hang.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::size_t bytes = 0;
            // Polls in 100 ms slices; a timeout just loops until the deadline.
            changeWait result = watch.wait(100, bytes);
            if (result == changeWait::timedOut) {
                continue;
            }
            EXPECT_EQ(changeWait::completed, result);
            // A completion of zero bytes means changes were lost, which these tests never expect.
            EXPECT_NE(0u, bytes) << "changes lost";
            changeRecordReader reader(buffer.data(), bytes);
            changeRecord record;
            bool done = false;
            // The marker is the last change the test made, so reading stops at it and the marker
            // itself is not returned.
            while (!done && reader.next(record)) {
                done = record.action == changeAction::added && record.name == marker;
                if (!done) {
                    records.push_back(record);
                }
            }
            // Each completion uses up the request, so a new one is made on every pass, also on the
            // last, leaving the watch ready for the next step.
            EXPECT_TRUE(watch.request(buffer, buffer.size()));
            if (done) {
                return records;
            }
        }
        ADD_FAILURE() << "the marker was never reported";
        return records;
    }

    // After changes that may be lost: writes a new marker file whenever a wait ends empty (markers
    // can be lost as well) and reads until one comes through, handing every other record to the
    // visitor. Returns how many completions reported lost changes; -1 when no marker came.
    int lostCompletionsUntilMarker(const std::function<void(const changeRecord&)>& visit) {
        // Counts the completions that reported zero bytes, that is, lost changes.
        int lostCompletions = 0;
        auto deadline = std::chrono::steady_clock::now() + 20s;
        for (int marker = 0; std::chrono::steady_clock::now() < deadline;) {
            std::size_t bytes = 0;
            // A 200 ms wait that times out writes a new marker file numbered so that names never
            // repeat; several markers can be written before one comes through.
            changeWait result = watch.wait(200, bytes);
            if (result == changeWait::timedOut) {
                tree.write("after-" + std::to_string(marker++), "");
                continue;
            }
            EXPECT_EQ(changeWait::completed, result);
            // A completion must never report more bytes than the buffer it was given.
            EXPECT_LE(bytes, requestLength);
            lostCompletions += bytes == 0;
            changeRecordReader reader(buffer.data(), bytes);
            changeRecord record;
            bool markerSeen = false;
            while (reader.next(record)) {
                // Any record whose name starts with "after-" counts as the marker, whichever
                // number it has; every other record goes to the visitor.
                if (record.name.compare(0, 6, "after-") == 0) {
                    markerSeen = true;
                } else {
                    visit(record);
                }
            }
            // Renews the request after every completion, as in recordsUntilMarker.
            EXPECT_TRUE(watch.request(buffer, buffer.size()));
            if (markerSeen) {
                return lostCompletions;
            }
        }
        // -1 tells the caller that no marker came within 20 s.
        return -1;
    }

    int markers = 0;
    // The watched root; every record's name is relative to it.
    scratchFolder tree;
    // A folder beside the watched tree, used as the source or target of moves across the root.
    scratchFolder outside;
    // The buffer handed to every request made through start and the marker helpers.
    std::vector<char> buffer = std::vector<char>(requestLength);
    // Declared last, so it is destroyed first, before the buffer its pending request writes into
    // and the folders it watches.
    directoryWatch watch;
};

// One action on the two folders and the exact records, in order, it must produce before the next
// marker.
struct watchStep {
    std::function<void(const scratchFolder& tree, const scratchFolder& outside)> act;
    std::vector<changeRecord> expected;
};

struct watchCase {
    // Names the case in SCOPED_TRACE so a failure shows which one broke.
    const char* name;
    // Runs before the watch opens, so its changes are never reported.
    std::function<void(const scratchFolder& tree, const scratchFolder& outside)> prepare;
    std::vector<watchStep> steps;
    // Writing a file reports its modification; most cases are about other things.
    bool keepModified;
};

// Short names keep the expected records in the case table readable.
const changeAction added = changeAction::added;
const changeAction removed = changeAction::removed;
const changeAction modified = changeAction::modified;
const changeAction renamedOld = changeAction::renamedOld;
const changeAction renamedNew = changeAction::renamedNew;

// The preparation for cases that start from an empty tree.
auto nothing = [](const scratchFolder&, const scratchFolder&) {};

// Each case prepares the folders, starts a watch, then runs its steps in order.
const watchCase watchCases[] = {
    {"a created file is added",
     nothing,
     {{[](auto& t, auto&) { t.write("f.au"); }, {{added, "f.au"}}}},
     false},
    {"a written file is modified",
     [](auto& t, auto&) { t.write("f"); },
     {{[](auto& t, auto&) { t.append("f", "more"); }, {{modified, "f"}}}},
     true},
    {"a deleted file is removed",
     [](auto& t, auto&) { t.write("f"); },
     {{[](auto& t, auto&) { fs::remove(t / "f"); }, {{removed, "f"}}}},
     false},
    {"a rename inside the tree is a rename",
     [](auto& t, auto&) { t.write("f"); },
     {{[](auto& t, auto&) { fs::rename(t / "f", t / "g"); },
       {{renamedOld, "f"}, {renamedNew, "g"}}}},
     false},
    {"a move between sub-directories is a rename",
     [](auto& t, auto&) {
         // Both directories and the file exist before the watch, so the move is the only change
         // reported.
         t.makeDirectories("a");
         t.makeDirectories("b");
         t.write("a/f");
     },
     {{[](auto& t, auto&) { fs::rename(t / "a/f", t / "b/f"); },
       {{renamedOld, "a/f"}, {renamedNew, "b/f"}}}},
     false},
    {"a file moved in from outside is added",
     [](auto&, auto& o) { o.write("f"); },
     {{[](auto& t, auto& o) { fs::rename(o / "f", t / "f"); }, {{added, "f"}}}},
     false},
    {"a file moved out is removed",
     [](auto& t, auto&) { t.write("f"); },
     {{[](auto& t, auto& o) { fs::rename(t / "f", o / "f"); }, {{removed, "f"}}}},
     false},
    {"a tree made at once is reported entry by entry",
     nothing,
     {{[](auto& t, auto&) {
           // One call creates all three levels, yet each comes as its own added record, parent
           // first, followed by the file.
           t.makeDirectories("a/b/c");
           t.write("a/b/c/f.au");
       },
       {{added, "a"}, {added, "a/b"}, {added, "a/b/c"}, {added, "a/b/c/f.au"}}}},
     false},
    {"changes deep in the tree carry their whole relative path",
     [](auto& t, auto&) { t.makeDirectories("x/y/z"); },
     {{[](auto& t, auto&) {
           // Created and deleted in the same step: both records are expected, in that order.
           t.write("x/y/z/f");
           fs::remove(t / "x/y/z/f");
       },
       {{added, "x/y/z/f"}, {removed, "x/y/z/f"}}}},
     false},
    {"a filled directory moved in is added and watched with its contents",
     [](auto&, auto& o) {
         // Built outside, so moving it in reports only "m" itself, not its contents; the second
         // step's record shows m/sub is watched all the same.
         o.makeDirectories("m/sub");
         o.write("m/sub/old");
     },
     {{[](auto& t, auto& o) { fs::rename(o / "m", t / "m"); }, {{added, "m"}}},
      {[](auto& t, auto&) { t.write("m/sub/new"); }, {{added, "m/sub/new"}}}},
     false},
    {"a renamed directory keeps being watched under its new name",
     [](auto& t, auto&) { t.makeDirectories("d/sub"); },
     {{[](auto& t, auto&) {
           // Writing under the new name right after the rename must be reported with the new path.
           fs::rename(t / "d", t / "e");
           t.write("e/sub/x");
       },
       {{renamedOld, "d"}, {renamedNew, "e"}, {added, "e/sub/x"}}}},
     false},
    {"a directory moved out is removed and no longer watched",
     [](auto& t, auto&) { t.makeDirectories("d"); },
     {{[](auto& t, auto& o) {
           // The write into the moved-out directory must produce no record: only the removal is
           // expected.
           fs::rename(t / "d", o / "d");
           o.write("d/x");
       },
       {{removed, "d"}}}},
     false},
    {"a deleted directory reports its contents and itself",
     [](auto& t, auto&) {
         // The second step recreates the same names, which must be watched afresh after the
         // deletion.
         t.makeDirectories("d");
         t.write("d/x");
     },
     {{[](auto& t, auto&) { fs::remove_all(t / "d"); }, {{removed, "d/x"}, {removed, "d"}}},
      {[](auto& t, auto&) {
           t.makeDirectories("d");
           t.write("d/y");
       },
       {{added, "d"}, {added, "d/y"}}}},
     false},
    {"names keep the locale's encoding",
     nothing,
     {{[](auto& t, auto&) { t.write("Aufnahme-\xc3\xbc.au"); }, {{added, "Aufnahme-\xc3\xbc.au"}}}},
     false},
};

} // namespace

// Each case gets its own watchedScratch, so no watch or record carries over between cases.
TEST(directoryWatch, reportsEveryKindOfChangeInTheWholeTree) {
    for (const watchCase& c : watchCases) {
        SCOPED_TRACE(c.name);
        watchedScratch scratch;
        // Prepared before start, so the preparation is not part of any step's records.
        c.prepare(scratch.tree, scratch.outside);
        ASSERT_TRUE(scratch.start());
        for (const watchStep& step : c.steps) {
            step.act(scratch.tree, scratch.outside);
            std::vector<changeRecord> records = scratch.recordsUntilMarker();
            // Writing files also reports modifications; they are dropped unless the case is about
            // them.
            if (!c.keepModified) {
                records.erase(std::remove_if(records.begin(), records.end(),
                                             [](const changeRecord& r) {
                                                 return r.action == changeAction::modified;
                                             }),
                              records.end());
            }
            EXPECT_EQ(step.expected, records);
        }
    }
}

// Writes 3000 files before reading anything into a 1024-byte request, far more than fits. The
// watch must report the loss as a completion of zero bytes, deliver fewer names than were written,
// never repeat one, and name only files that exist.
TEST(directoryWatch, aBurstBeyondTheBufferIsReportedAsLostAndNeverRepeated) {
    watchedScratch scratch;
    ASSERT_TRUE(scratch.start());
    const int burst = 3000;
    for (int i = 0; i < burst; ++i) {
        scratch.tree.write("burst-" + std::to_string(i), "");
    }
    std::multiset<std::string> delivered;
    int lostCompletions = scratch.lostCompletionsUntilMarker([&](const changeRecord& record) {
        if (record.action == changeAction::added) {
            delivered.insert(record.name);
        }
    });
    // The helper's -1 also fails this check, and the message says what it means.
    EXPECT_GE(lostCompletions, 1) << "-1: the marker never came";
    // Fewer names than files shows some changes were really lost, not delivered late.
    EXPECT_LT(delivered.size(), std::size_t(burst));
    for (const std::string& name : delivered) {
        EXPECT_EQ(1u, delivered.count(name)) << name << " delivered again";
        // Each delivered name must be one the burst actually created.
        EXPECT_TRUE(fs::exists(scratch.tree / name)) << name;
    }
}

// Taking the root away changes nothing inside it, so the pending request can only end through the
// watch's failure: wait reports failed with zero bytes, later requests are refused, and a wait
// without a request just times out.
TEST(directoryWatch, aRootDeletedOrRenamedAwayFailsThePendingRequestAndRefusesFurtherOnes) {
    using takeAway = std::function<void(std::unique_ptr<scratchFolder>&, const scratchFolder&)>;
    const std::pair<const char*, takeAway> cases[] = {
        {"deleted", [](auto& tree, auto&) { tree.reset(); }},
        {"renamed away, another made in its place",
         [](auto& tree, auto& outside) {
             fs::rename(tree->path(), outside / "away");
             // A directory exists again at the old path, yet the watch must still fail instead of
             // carrying on there.
             fs::create_directories(tree->path());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // An empty root: taking it away changes nothing inside that could complete the request.
        auto tree = std::make_unique<scratchFolder>();
        scratchFolder outside;
        directoryWatch watch;
        std::vector<char> buffer(requestLength);
        ASSERT_TRUE(watch.open(tree->path()));
        ASSERT_TRUE(watch.request(buffer, buffer.size()));
        c.second(tree, outside);

        // Starting at 1 shows that the failed wait sets the count to zero.
        std::size_t bytes = 1;
        // Up to 20 s for the failure to arrive.
        EXPECT_EQ(changeWait::failed, watch.wait(20000, bytes));
        EXPECT_EQ(0u, bytes);
        EXPECT_FALSE(watch.request(buffer, buffer.size()));
        EXPECT_EQ(changeWait::timedOut, watch.wait(1, bytes));
    }
}

// The folder is deleted while files arrive, and the watching thread asks for the next changes
// right after each completion, without waiting in between: whenever it asks, it is refused once
// the watch has failed, and it never reads the failure unguarded while the reader thread sets it.
TEST(directoryWatch, requestsMadeWhileTheRootIsDeletedAreRefusedOnceItFailed) {
    // Races root deletion against constant re-requests on this thread; the loop ends once the
    // failure is seen or a refusal can only mean failure.
    auto tree = std::make_unique<scratchFolder>();
    directoryWatch watch;
    std::vector<char> buffer(requestLength);
    ASSERT_TRUE(watch.open(tree->path()));
    ASSERT_TRUE(watch.request(buffer, buffer.size()));
    // Writes fifty files so completions keep coming while the folder is deleted at the end.
    std::thread remover([&] {
        for (int i = 0; i < 50; ++i) {
            tree->write("take-" + std::to_string(i) + ".au");
        }
        tree.reset();
    });
    // The failure ends the pending request, or, when it comes while none is pending, refuses the
    // next one. A request asked for while the completion of the one before waits to be taken is
    // accepted: the requests accepted and not yet ended are counted.
    bool ended = false;
    // Counts the request made just above.
    int outstanding = 1;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // Asked again and again, also while one is pending.
        if (watch.request(buffer, buffer.size())) {
            ++outstanding;
        } else {
            // A refusal can also mean a request is still pending, so it ends the loop only when no
            // accepted request is left open.
            ended = outstanding == 0;
        }
        std::size_t bytes = 0;
        // A zero timeout polls without blocking, so requests and waits alternate as fast as
        // possible.
        const changeWait result = watch.wait(0, bytes);
        outstanding -= result == changeWait::completed;
        // A failed wait ends the loop at once, whatever is outstanding.
        ended = ended || result == changeWait::failed;
    }
    remover.join();
    EXPECT_TRUE(ended);
    // Once the watch has failed, later requests stay refused.
    EXPECT_FALSE(watch.request(buffer, buffer.size()));
}

// The first buffer is filled with one byte value and then cancelled; it must keep every byte, and
// the change made after cancelling must be the first record of the next request.
TEST(directoryWatch, aCancelledRequestNeverWritesAndItsChangesGoToTheNextRequest) {
    watchedScratch scratch;
    ASSERT_TRUE(scratch.watch.open(scratch.tree.path()));
    std::vector<char> cancelled(requestLength, '\x5a');
    ASSERT_TRUE(scratch.watch.request(cancelled, cancelled.size()));
    scratch.watch.cancel();
    // Made after the cancel and before the next request, so it has to wait in the watch until the
    // next request.
    scratch.tree.write("after-cancel");

    ASSERT_TRUE(scratch.watch.request(scratch.buffer, scratch.buffer.size()));
    std::vector<changeRecord> records = scratch.recordsUntilMarker();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ((changeRecord{changeAction::added, "after-cancel"}), records.front());
    EXPECT_EQ(std::vector<char>(requestLength, '\x5a'), cancelled);
}

// Fifty rounds cancel while a write may just be arriving. The buffer is copied right after cancel
// and compared after the next request completes, so any later write into it shows as a difference.
TEST(directoryWatch, cancellingWhileChangesPourInLeavesTheBufferAlone) {
    watchedScratch scratch;
    ASSERT_TRUE(scratch.watch.open(scratch.tree.path()));
    for (int round = 0; round < 50; ++round) {
        auto request = std::make_unique<std::vector<char>>(requestLength, '\0');
        ASSERT_TRUE(scratch.watch.request(*request, request->size()));
        // Names cycle through churn-0 to churn-4 here and churn-5 to churn-9 below, so each round
        // makes new changes.
        scratch.tree.write("churn-" + std::to_string(round % 5));
        scratch.watch.cancel();
        std::vector<char> snapshot = *request;
        // Gives the next request a change to complete with.
        scratch.tree.write("churn-" + std::to_string(round % 5 + 5));
        ASSERT_TRUE(scratch.watch.request(scratch.buffer, scratch.buffer.size()));
        std::size_t bytes = 0;
        ASSERT_EQ(changeWait::completed, scratch.watch.wait(20000, bytes));
        // Under the address sanitizer a late write into the released buffer is caught as well.
        EXPECT_EQ(snapshot, *request);
        request.reset();
    }
}

// The outer watch and `same` watch one root, `inner` a sub-directory of it. Each reports the same
// file relative to its own root, and closing two of them must not remove the kernel watches the
// third still needs.
TEST(directoryWatch, watchesOfTheSameOrNestedDirectoriesAreIndependent) {
    watchedScratch outer;
    outer.tree.makeDirectories("inner");
    ASSERT_TRUE(outer.start());
    directoryWatch same;
    directoryWatch inner;
    std::vector<char> sameBuffer(requestLength);
    std::vector<char> innerBuffer(requestLength);
    ASSERT_TRUE(same.open(outer.tree.path()));
    ASSERT_TRUE(same.request(sameBuffer, sameBuffer.size()));
    ASSERT_TRUE(inner.open(outer.tree / "inner"));
    ASSERT_TRUE(inner.request(innerBuffer, innerBuffer.size()));

    outer.tree.write("inner/f");
    std::size_t bytes = 0;
    ASSERT_EQ(changeWait::completed, inner.wait(20000, bytes));
    changeRecord record;
    ASSERT_TRUE(changeRecordReader(innerBuffer.data(), bytes).next(record));
    // Relative to the inner root, the name is just "f".
    EXPECT_EQ((changeRecord{changeAction::added, "f"}), record);
    ASSERT_EQ(changeWait::completed, same.wait(20000, bytes));
    ASSERT_TRUE(changeRecordReader(sameBuffer.data(), bytes).next(record));
    // Relative to the outer root, the name carries the sub-directory.
    EXPECT_EQ((changeRecord{changeAction::added, "inner/f"}), record);

    // Closing the other watches of the same directories leaves this one's watches in place.
    same.close();
    // Closing both other watches must leave the outer watch's kernel watch of "inner" in place.
    inner.close();
    outer.tree.write("inner/g");
    std::vector<changeRecord> records = outer.recordsUntilMarker();
    // Other records may come first, so only the presence of the new file is checked.
    EXPECT_NE(records.end(), std::find(records.begin(), records.end(),
                                       changeRecord{changeAction::added, "inner/g"}));
}

// 200 watches on separate trees must add exactly one inotify instance, and destroying them all
// must give it back.
TEST(directoryWatch, twoHundredWatchesShareOneNotificationInstance) {
    int before = notificationInstances();
    {
        std::vector<std::unique_ptr<watchedScratch>> scratches;
        for (int i = 0; i < 200; ++i) {
            scratches.push_back(std::make_unique<watchedScratch>());
            // ASSERT returns from the test on failure, and the vector still destroys the watches
            // made so far.
            ASSERT_TRUE(scratches.back()->start());
        }
        EXPECT_EQ(before + 1, notificationInstances());
        // The last watch made still reports changes through the shared instance.
        scratches[199]->tree.write("last", "");
        std::vector<changeRecord> records = scratches[199]->recordsUntilMarker();
        // The marker itself is not returned, so the file is the only record.
        EXPECT_EQ(std::vector<changeRecord>({{changeAction::added, "last"}}), records);
    }
    // Every watch is destroyed at the brace, so the count returns to its starting value.
    EXPECT_EQ(before, notificationInstances());
}

// Opening a watch and asking acceptsRequests, without making a request, must add no kernel watch,
// whether the directory is unwatched, already watched, or inside a watched tree.
TEST(directoryWatch, askingWhetherRequestsWouldBeAcceptedWatchesNothing) {
    watchedScratch held;
    held.tree.makeDirectories("a/b");
    const int before = kernelWatches();
    ASSERT_TRUE(held.start());
    scratchFolder other;
    other.makeDirectories("c/d");
    const int watches = kernelWatches();
    // The held root, "a" and "a/b" each need one watch; "other" adds none, since it is never
    // opened with a request.
    ASSERT_EQ(before + 3, watches) << "the held tree's three directories";

    // A tree no one watches, the held root itself, and a directory inside the held tree.
    for (const std::string& directory : {other.path(), held.tree.path(), held.tree / "a"}) {
        SCOPED_TRACE(directory);
        directoryWatch probe;
        ASSERT_TRUE(probe.open(directory));
        EXPECT_TRUE(probe.acceptsRequests());
        // Compared after every probe, so each kind of directory is checked on its own.
        EXPECT_EQ(watches, kernelWatches());
    }
    directoryWatch closed;
    // A default-constructed watch has never opened, so it refuses.
    EXPECT_FALSE(closed.acceptsRequests());
    // The held watch still sees everything.
    held.tree.write("a/b/take.au", "");
    EXPECT_EQ(std::vector<changeRecord>({{changeAction::added, "a/b/take.au"}}),
              held.recordsUntilMarker());
}

// Starting the watch must cover 300 nested directories while running on a 64 KiB stack, and the
// deepest level must then report its new file with the whole relative path.
TEST(directoryWatch, aTreeOfHundredsOfLevelsIsWatchedFromASmallStack) {
    watchedScratch deep;
    std::string bottom;
    for (int level = 0; level < 300; ++level) {
        bottom += level == 0 ? "d" : "/d";
    }
    deep.tree.makeDirectories(bottom);
    bool started = false;
    // The lambda's result is copied out to be asserted on the test's own stack.
    runOnSmallStack(64 * 1024, [&] { started = deep.start(); });
    ASSERT_TRUE(started);
    deep.tree.write(bottom + "/take.au", "");
    EXPECT_EQ(std::vector<changeRecord>({{changeAction::added, bottom + "/take.au"}}),
              deep.recordsUntilMarker());
}

// Opening fails on a file and on a missing path and leaves the watch closed; a closed watch
// refuses requests, and its wait times out with zero bytes. Once open, a second request while one
// is pending is refused.
TEST(directoryWatch, onlyDirectoriesThatExistOpen) {
    scratchFolder tree;
    tree.write("file");
    directoryWatch watch;
    EXPECT_FALSE(watch.open(tree / "file"));
    EXPECT_FALSE(watch.open(tree / "missing"));
    EXPECT_FALSE(watch.isOpen());
    std::vector<char> buffer(requestLength);
    EXPECT_FALSE(watch.request(buffer, buffer.size()));
    std::size_t bytes = 1;
    EXPECT_EQ(changeWait::timedOut, watch.wait(1, bytes));
    EXPECT_EQ(0u, bytes);

    ASSERT_TRUE(watch.open(tree.path()));
    EXPECT_TRUE(watch.isOpen());
    ASSERT_TRUE(watch.request(buffer, buffer.size()));
    EXPECT_FALSE(watch.request(buffer, buffer.size())) << "a second pending request";
    // Nothing changed, so a zero-timeout wait times out.
    EXPECT_EQ(changeWait::timedOut, watch.wait(0, bytes));
}

// Stalls the hub's reader so the kernel's queue overflows. The watch must report lost changes, and
// a directory created during the overflow must still be watched afterwards.
TEST(directoryWatch, aKernelQueueOverflowLosesChangesAndWatchesWhatWasMissed) {
    watchedScratch scratch;
    ASSERT_TRUE(scratch.start());
    int queueLimit = 16384;
    // Reads the kernel's queue limit; 16384 stays when the file cannot be read.
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queueLimit;
    {
        // Holding the hub's lock keeps its reader away from the kernel's queue until it overflows.
        std::shared_ptr<changeHub> hub = changeHub::acquire();
        std::lock_guard<std::mutex> stall(hub->lock);
        // One more write than the limit, over 100 names, so the queue overflows.
        for (int i = 0; i <= queueLimit; ++i) {
            scratch.tree.write("flood-" + std::to_string(i % 100), "");
        }
        // Removing and rewriting each name adds more events beyond the limit.
        for (int i = 0; i <= queueLimit; ++i) {
            fs::remove(scratch.tree / ("flood-" + std::to_string(i % 100)));
            scratch.tree.write("flood-" + std::to_string(i % 100), "");
        }
        scratch.tree.makeDirectories("missed");
    }
    // Records of the flood are ignored; only at least one completion of zero bytes is required.
    EXPECT_GE(scratch.lostCompletionsUntilMarker([](const changeRecord&) {}), 1)
        << "-1: the marker never came";
    // The creation of "missed" fell into the overflow; it is watched all the same.
    scratch.tree.write("missed/found", "");
    // Only the presence of the new file is checked; lines from the overflow recovery may come with
    // it.
    std::vector<changeRecord> records = scratch.recordsUntilMarker();
    EXPECT_NE(records.end(), std::find(records.begin(), records.end(),
                                       changeRecord{changeAction::added, "missed/found"}));
}

// A file found by listing a new directory is reported once, then reported again when a file is
// later moved onto the same name.
TEST(directoryWatch, anEntryFoundByListingIsReportedAgainWhenItChangesLater) {
    watchedScratch scratch;
    ASSERT_TRUE(scratch.start());
    {
        // The directory and its file exist before the directory's watch: the file is found by
        // listing it.
        std::shared_ptr<changeHub> hub = changeHub::acquire();
        std::lock_guard<std::mutex> stall(hub->lock);
        // Created while the reader is stalled, so the file exists before the new directory has its
        // own watch.
        scratch.tree.makeDirectories("new");
        scratch.tree.write("new/take.au", "");
    }
    // Expected once each: the directory, then the file it held.
    EXPECT_EQ(std::vector<changeRecord>(
                  {{changeAction::added, "new"}, {changeAction::added, "new/take.au"}}),
              scratch.recordsUntilMarker());
    scratch.outside.write("take.au", "");
    // The move replaces the listed file, and must be reported as added again.
    fs::rename(scratch.outside / "take.au", scratch.tree / "new/take.au");
    EXPECT_EQ(std::vector<changeRecord>({{changeAction::added, "new/take.au"}}),
              scratch.recordsUntilMarker());
}

// Thousands of idle watches hold no buffer: a request's buffer gets its length only when a
// completion brings records.
TEST(directoryWatch, aRequestsBufferIsSizedOnlyWhenChangesCome) {
    // A request is made with an empty vector and a length of 1024: the buffer must stay empty
    // while nothing changes and reach that length only when a completion brings records.
    scratchFolder tree;
    directoryWatch watch;
    std::vector<char> buffer;
    ASSERT_TRUE(watch.open(tree.path()));
    ASSERT_TRUE(watch.request(buffer, 1024));
    std::size_t bytes = 0;
    EXPECT_EQ(changeWait::timedOut, watch.wait(1, bytes));
    // The buffer is the pending request's: it may be looked at once the request is cancelled.
    watch.cancel();
    // No completion came, so the buffer was never given its length.
    EXPECT_TRUE(buffer.empty()) << "no change, no buffer";

    ASSERT_TRUE(watch.request(buffer, 1024));
    tree.write("take.au", "");
    ASSERT_EQ(changeWait::completed, watch.wait(20000, bytes));
    // The buffer has exactly the length given with the request.
    EXPECT_EQ(1024u, buffer.size());
    changeRecordReader records(buffer.data(), bytes);
    changeRecord first;
    ASSERT_TRUE(records.next(first));
    EXPECT_EQ((changeRecord{changeAction::added, "take.au"}), first);
}
