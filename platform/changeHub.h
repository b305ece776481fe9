#pragma once

#include "platform/changeClock.h"
#include "platform/changeRecords.h"
#include "platform/completionSignal.h"
#include "platform/directoryWatch.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

struct inotify_event;
struct stat;

// A directory of a watched tree, with its kernel watch.
struct watchedDirectory {
    int wd;
    // What its path named when the watch was added: after a change of the mount table, a path
    // that names another directory is watched again.
    dev_t device;
    ino_t inode;
    // Entries reported by listing the directory right after its watch was added. The kernel may
    // still report their creation from its queue; such a report is dropped once, until the
    // queue has been drained.
    std::set<std::string> listed;
};

struct changeCompletion {
    changeWait result;
    std::size_t bytes;
};

// Everything the hub knows of one directoryWatch. Guarded by the hub's lock once started.
struct watchedTree {
    std::string root;
    // By path relative to the root ("" is the root itself).
    std::map<std::string, watchedDirectory> directories;
    std::unordered_map<int, std::string> relativeOf;
    // The pending request.
    bool pending = false;
    std::vector<char>* buffer = nullptr;
    // Changes not yet delivered, limited to the length of the latest request.
    std::size_t capacity = 0;
    std::vector<changeRecord> kept;
    std::size_t keptBytes = 0;
    bool lost = false;
    // The root is gone or could not be watched: no request is accepted any more. Set by the hub's
    // reader under the lock, and read by the watching thread also before it takes the lock.
    std::atomic<bool> broken{false};
    // Rarely more than one at a time, and none for most watches: a vector, which holds nothing
    // while empty, where a queue would hold half a KiB for every watch.
    std::vector<changeCompletion> completions;
    // Posted once for every completion queued; its waiter takes the lock only after it.
    completionSignal completed;
    // The changes of the mount table that the directories were last compared after, and a moment
    // before that comparison: every directory's path named the directory watched then.
    unsigned mountChangesSeen = 0;
    changeInstant lastLook = 0;
    // The root's file system went away (unmounted): its path names another directory now.
    bool rootUnmounted = false;
    // Directories below the root whose watch ended with their file system; their paths are looked
    // at again at the next comparison.
    std::vector<std::string> unmounted;
};

// The process's one kernel notification instance, shared by every directoryWatch so that
// hundreds of watched directories stay far below the per-user instance limit. Its own thread
// reads the kernel's events, turns them into records of the trees concerned, and completes
// their requests. It lives while some watch has made a request.
class changeHub {
public:
    // The hub of the process, created when there is none; null when the system refuses one.
    static std::shared_ptr<changeHub> acquire();
    ~changeHub();
    changeHub(const changeHub&) = delete;
    changeHub& operator=(const changeHub&) = delete;

    // Guards every tree started here; every function below needs it held.
    std::mutex lock;

    // Watches the tree's root and everything below it; false when the root cannot be watched.
    bool start(watchedTree& tree);
    // Whether the directory's root can be watched; leaves nothing watched that was not before.
    bool accepts(const std::string& directory);
    void stop(watchedTree& tree);
    // Completes the tree's pending request when it has changes to deliver.
    void deliver(watchedTree& tree);

    // How often the process's mount table has changed since the hub began; needs no lock.
    unsigned mountChanges() const { return mountTableChanges.load(); }
    // Compares every directory of the tree with what its path names now, and watches again, with
    // all below it, each folder that names another directory. Takes the lock itself, and leaves
    // it while it looks at the paths.
    mountShift followMounts(watchedTree& tree);

private:
    // A directory being gone through: its entries, and the next one to look at.
    struct pendingDirectory {
        std::string relative;
        std::map<std::string, watchedDirectory>::iterator directory;
        std::vector<std::pair<std::string, bool>> entries; // name, and whether a directory
        std::size_t next;
    };

    changeHub(int notifyFd, int wakeFd, int mountsFd, changeInstant mountsOpened);
    // The path of a directory of the tree ("" is the root).
    static std::string pathIn(const watchedTree& tree, const std::string& relative);
    // What the path of a directory of the tree names now. Below the root, links are entries, not
    // directories to descend into: they are not followed there.
    static bool lookAt(const std::string& full, bool isRoot, struct stat& status);
    void run();
    bool mountTableChanged();
    // Counts a change of the mount table (or several seen at once) that came after the moment.
    void countMountChange(changeInstant cameAfter);
    void handle(const inotify_event& event);
    bool watchDirectory(watchedTree& tree, const std::string& relative, bool report);
    bool enterDirectory(watchedTree& tree, const std::string& relative,
                        std::vector<pendingDirectory>& stack);
    void dropSubtree(watchedTree& tree, const std::string& relative);
    void moveSubtree(watchedTree& tree, const std::string& from, const std::string& to);
    void unsubscribe(watchedTree& tree, int wd);
    void fail(watchedTree& tree);
    bool takeListed(watchedTree& tree, const std::string& parent, const std::string& name);
    void record(watchedTree& tree, changeAction action, const std::string& name);
    void loseChanges(watchedTree& tree);
    void resolveMove();

    int notifyFd;
    int wakeFd;
    // The process's mount table, which reports a change as an exceptional condition; -1 when the
    // system offers none.
    int mountsFd;
    std::atomic<unsigned> mountTableChanges{0};
    // A moment before the latest look at the mount table that found no change: every change seen
    // later came after it. Used by the reader thread only.
    changeInstant tableQuietSince;
    // For the latest changes of the mount table, by their count modulo the size: the moment after
    // which the change came. A tree that missed more changes than these compares with its own
    // last look.
    std::array<changeInstant, 256> changesCameAfter{};
    std::set<watchedTree*> trees;
    // Trees with entries in a listed set, and trees whose changes changed since the last pass.
    std::set<watchedTree*> listingTrees;
    std::set<watchedTree*> touched;
    std::unordered_map<int, std::vector<watchedTree*>> subscribers;
    // The kernel reports a move as two events paired by a cookie; the first half waits here
    // for the second, and counts as removed when the second does not follow.
    struct moveStart {
        bool active = false;
        std::uint32_t cookie = 0;
        bool isDirectory = false;
        std::vector<std::pair<watchedTree*, std::string>> from;
    } moving;
    std::thread reader;
};
