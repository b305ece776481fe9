#include "platform/changeHub.h"

#include "platform/pathNames.h"
#include "platform/threadBody.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// How long the first half of a move waits for its second half once the kernel has nothing more.
const int moveWaitMs = 10;

bool startsWithin(const std::string& path, const std::string& directory) {
    return directory.empty() || path == directory ||
           (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
            path[directory.size()] == '/');
}

bool isDirectoryEntry(const std::string& full, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    struct stat status;
    return lstat(full.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::string changeHub::pathIn(const watchedTree& tree, const std::string& relative) {
    return relative.empty() ? tree.root : tree.root + "/" + relative;
}

bool changeHub::lookAt(const std::string& full, bool isRoot, struct stat& status) {
    return (isRoot ? stat(full.c_str(), &status) : lstat(full.c_str(), &status)) == 0;
}

std::shared_ptr<changeHub> changeHub::acquire() {
    static std::mutex creation;
    static std::weak_ptr<changeHub> current;
    std::lock_guard<std::mutex> guard(creation);
    std::shared_ptr<changeHub> hub = current.lock();
    if (hub) {
        return hub;
    }
    int notifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notifyFd < 0) {
        return nullptr;
    }
    int wakeFd = eventfd(0, EFD_CLOEXEC);
    if (wakeFd < 0) {
        ::close(notifyFd);
        return nullptr;
    }
    // Without it, a mount over a watched directory goes unnoticed; watching goes on. A change of
    // the table that it reports comes after it was opened.
    const changeInstant opened = changeFloorNow();
    int mountsFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    hub.reset(new changeHub(notifyFd, wakeFd, mountsFd, opened));
    current = hub;
    return hub;
}

changeHub::changeHub(int notifyFd, int wakeFd, int mountsFd, changeInstant mountsOpened)
    : notifyFd(notifyFd), wakeFd(wakeFd), mountsFd(mountsFd), tableQuietSince(mountsOpened) {
    reader = std::thread([this] { runThreadBody([this] { run(); }); });
}

changeHub::~changeHub() {
    std::uint64_t one = 1;
    while (write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    reader.join();
    ::close(wakeFd);
    ::close(notifyFd);
    if (mountsFd >= 0) {
        ::close(mountsFd);
    }
}

void changeHub::run() {
    alignas(inotify_event) char data[64 * 1024];
    for (;;) {
        int timeout;
        {
            std::lock_guard<std::mutex> guard(lock);
            timeout = moving.active ? moveWaitMs : -1;
        }
        // A negative descriptor is left out of the poll.
        pollfd fds[3] = {{notifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}, {mountsFd, POLLPRI, 0}};
        int ready = poll(fds, 3, timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || fds[1].revents != 0) {
            return;
        }
        // The table is looked at once more before the changes are handed on: a change of it seen
        // later came after this moment, and so after the changes that ended the wait.
        const changeInstant changeCameAfter = tableQuietSince;
        const changeInstant look = changeFloorNow();
        bool tableChanged = fds[2].revents != 0;
        if (mountTableChanged()) {
            tableChanged = true;
        } else {
            tableQuietSince = look;
        }
        std::lock_guard<std::mutex> guard(lock);
        if (ready == 0) {
            resolveMove();
        } else if (fds[0].revents != 0) {
            ssize_t got = read(notifyFd, data, sizeof data);
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(data + at);
                handle(*event);
                at += sizeof(inotify_event) + event->len;
            }
        }
        // Once the kernel's queue is drained, no report of an entry found by a listing can
        // still be in it: a later one is a new change.
        int waiting = 0;
        bool drained = ioctl(notifyFd, FIONREAD, &waiting) == 0 && waiting == 0;
        if (drained) {
            for (watchedTree* tree : listingTrees) {
                for (auto& directory : tree->directories) {
                    directory.second.listed.clear();
                }
            }
            listingTrees.clear();
        }
        // Only trees with new changes can complete: with thousands of watches, most have none.
        for (watchedTree* tree : touched) {
            deliver(*tree);
        }
        touched.clear();
        // Counted after the deliveries, so that a watching thread that sees the count has the
        // changes its old directories reported up to now.
        if (tableChanged) {
            countMountChange(changeCameAfter);
        }
    }
}

bool changeHub::start(watchedTree& tree) {
    // Taken before the directories are looked at: a mount made after this counts as a change of
    // the table, and comes after this moment.
    tree.lastLook = changeFloorNow();
    tree.mountChangesSeen = mountChanges();
    trees.insert(&tree);
    if (!watchDirectory(tree, "", false)) {
        trees.erase(&tree);
        return false;
    }
    return true;
}

bool changeHub::accepts(const std::string& directory) {
    int wd = inotify_add_watch(notifyFd, directory.c_str(), watchMask);
    if (wd < 0) {
        return false;
    }
    if (subscribers.count(wd) == 0) {
        inotify_rm_watch(notifyFd, wd);
    }
    return true;
}

void changeHub::stop(watchedTree& tree) {
    auto& from = moving.from;
    from.erase(std::remove_if(from.begin(), from.end(),
                              [&](const std::pair<watchedTree*, std::string>& start) {
                                  return start.first == &tree;
                              }),
               from.end());
    for (const auto& directory : tree.directories) {
        unsubscribe(tree, directory.second.wd);
    }
    tree.directories.clear();
    tree.relativeOf.clear();
    tree.pending = false;
    tree.buffer = nullptr;
    trees.erase(&tree);
    listingTrees.erase(&tree);
    touched.erase(&tree);
}

void changeHub::deliver(watchedTree& tree) {
    if (!tree.pending || (!tree.lost && tree.kept.empty())) {
        return;
    }
    std::size_t bytes = 0;
    if (!tree.lost) {
        tree.buffer->resize(tree.capacity);
        bytes = writeChangeRecords(tree.kept, tree.buffer->data());
    }
    tree.kept.clear();
    tree.keptBytes = 0;
    tree.lost = false;
    tree.pending = false;
    tree.buffer = nullptr;
    tree.completions.push_back({changeWait::completed, bytes});
    tree.completed.post();
}

// Adds the watch of one directory when it has none yet, and puts what is in it on the stack of
// directories to go through. False when the watch cannot be added. A directory already watched
// under another path (seen twice through a mount) is not gone through again.
bool changeHub::enterDirectory(watchedTree& tree, const std::string& relative,
                               std::vector<pendingDirectory>& stack) {
    std::string full = pathIn(tree, relative);
    auto directory = tree.directories.find(relative);
    if (directory == tree.directories.end()) {
        // What the path names before the watch is added: once a change of the mount table is
        // seen, a path that names another directory is watched again.
        struct stat status;
        if (!lookAt(full, relative.empty(), status)) {
            return false;
        }
        int wd = inotify_add_watch(notifyFd, full.c_str(),
                                   watchMask | (relative.empty() ? 0 : IN_DONT_FOLLOW));
        if (wd < 0) {
            return false;
        }
        if (tree.relativeOf.count(wd) != 0) {
            return true;
        }
        directory = tree.directories
                        .emplace(relative, watchedDirectory{wd, status.st_dev, status.st_ino, {}})
                        .first;
        tree.relativeOf[wd] = relative;
        std::vector<watchedTree*>& listeners = subscribers[wd];
        if (std::find(listeners.begin(), listeners.end(), &tree) == listeners.end()) {
            listeners.push_back(&tree);
        }
    }
    DIR* listing = opendir(full.c_str());
    if (listing == nullptr) {
        return true;
    }
    pendingDirectory entered{relative, directory, {}, 0};
    while (const dirent* entry = readdir(listing)) {
        if (!isDotOrDotDot(entry->d_name)) {
            std::string name = entry->d_name;
            bool isDirectory = isDirectoryEntry(full + "/" + name, *entry);
            entered.entries.emplace_back(std::move(name), isDirectory);
        }
    }
    closedir(listing);
    stack.push_back(std::move(entered));
    return true;
}

// Adds the watch of one directory (when it has none yet) and goes through what is already in
// it: entries created before the watch existed are reported when report is set, and every
// sub-directory is watched in turn, depth first. The stack is a list of its own, since a tree can
// be as deep as paths allow.
bool changeHub::watchDirectory(watchedTree& tree, const std::string& relative, bool report) {
    std::vector<pendingDirectory> stack;
    if (!enterDirectory(tree, relative, stack)) {
        return false;
    }
    while (!stack.empty()) {
        pendingDirectory& current = stack.back();
        if (current.next == current.entries.size()) {
            stack.pop_back();
            continue;
        }
        const std::pair<std::string, bool>& entry = current.entries[current.next++];
        const std::string child = joinPath(current.relative, entry.first);
        if (report) {
            current.directory->second.listed.insert(entry.first);
            listingTrees.insert(&tree);
            record(tree, changeAction::added, child);
        }
        if (entry.second) {
            enterDirectory(tree, child, stack); // current is not used past this point
        }
    }
    return true;
}

void changeHub::dropSubtree(watchedTree& tree, const std::string& relative) {
    auto directory = tree.directories.lower_bound(relative);
    while (directory != tree.directories.end() && startsWithin(directory->first, relative)) {
        unsubscribe(tree, directory->second.wd);
        tree.relativeOf.erase(directory->second.wd);
        directory = tree.directories.erase(directory);
    }
}

// A directory renamed inside the tree keeps its watches; only their paths change.
void changeHub::moveSubtree(watchedTree& tree, const std::string& from, const std::string& to) {
    dropSubtree(tree, to);
    std::vector<std::pair<std::string, watchedDirectory>> moved;
    auto directory = tree.directories.lower_bound(from);
    while (directory != tree.directories.end() && startsWithin(directory->first, from)) {
        moved.emplace_back(to + directory->first.substr(from.size()), directory->second);
        directory = tree.directories.erase(directory);
    }
    for (auto& entry : moved) {
        tree.relativeOf[entry.second.wd] = entry.first;
        tree.directories.emplace(std::move(entry.first), std::move(entry.second));
    }
}

void changeHub::unsubscribe(watchedTree& tree, int wd) {
    auto listeners = subscribers.find(wd);
    if (listeners == subscribers.end()) {
        return;
    }
    auto& list = listeners->second;
    list.erase(std::remove(list.begin(), list.end(), &tree), list.end());
    if (list.empty()) {
        subscribers.erase(listeners);
        inotify_rm_watch(notifyFd, wd);
    }
}

// The watched root is gone: the pending request ends without records, and no other follows.
void changeHub::fail(watchedTree& tree) {
    tree.broken = true;
    tree.kept.clear();
    tree.keptBytes = 0;
    tree.lost = false;
    dropSubtree(tree, "");
    if (tree.pending) {
        tree.pending = false;
        tree.buffer = nullptr;
        tree.completions.push_back({changeWait::failed, 0});
        tree.completed.post();
    }
}

bool changeHub::takeListed(watchedTree& tree, const std::string& parent, const std::string& name) {
    auto directory = tree.directories.find(parent);
    return directory != tree.directories.end() && directory->second.listed.erase(name) != 0;
}

// Keeps a change for the next completion. Changes beyond the buffer are lost as a whole, so
// that the completion says so instead of delivering a part of them.
void changeHub::record(watchedTree& tree, changeAction action, const std::string& name) {
    if (tree.broken || tree.lost) {
        return;
    }
    if (!tree.kept.empty() && tree.kept.back().action == action && tree.kept.back().name == name) {
        return;
    }
    touched.insert(&tree);
    std::size_t size = changeRecordSize(name);
    if (tree.keptBytes + size > tree.capacity) {
        loseChanges(tree);
        return;
    }
    tree.kept.push_back({action, name});
    tree.keptBytes += size;
}

// Forgets the kept changes: the next completion has zero bytes.
void changeHub::loseChanges(watchedTree& tree) {
    touched.insert(&tree);
    tree.lost = true;
    tree.kept.clear();
    tree.keptBytes = 0;
}

// The first half of a move whose second half did not come: the entry left the tree.
void changeHub::resolveMove() {
    if (!moving.active) {
        return;
    }
    for (const auto& start : moving.from) {
        record(*start.first, changeAction::removed, start.second);
        if (moving.isDirectory) {
            dropSubtree(*start.first, start.second);
        }
    }
    moving.from.clear();
    moving.active = false;
}

void changeHub::handle(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
        // The kernel dropped events: every tree has lost changes, and directories created
        // meanwhile still need their watches.
        resolveMove();
        for (watchedTree* tree : trees) {
            if (!tree->broken) {
                loseChanges(*tree);
                watchDirectory(*tree, "", false);
            }
        }
        return;
    }
    bool secondHalf = (event.mask & IN_MOVED_TO) && moving.active && moving.cookie == event.cookie;
    if (!secondHalf) {
        resolveMove();
    }
    auto listeners = subscribers.find(event.wd);
    if (listeners == subscribers.end()) {
        resolveMove();
        return;
    }
    std::vector<watchedTree*> concerned = listeners->second;
    if (event.mask & IN_UNMOUNT) {
        // The file system under a watched directory went away, and the kernel ends its watch with
        // the next event. Its path names another directory now, which the next comparison with
        // the mount table watches.
        for (watchedTree* tree : concerned) {
            auto known = tree->relativeOf.find(event.wd);
            if (known == tree->relativeOf.end()) {
                continue;
            }
            if (known->second.empty()) {
                tree->rootUnmounted = true;
            } else {
                tree->unmounted.push_back(known->second);
            }
        }
    }
    if (event.mask & IN_IGNORED) {
        // The kernel removed the watch: the directory is gone.
        for (watchedTree* tree : concerned) {
            auto known = tree->relativeOf.find(event.wd);
            if (known == tree->relativeOf.end()) {
                continue;
            }
            std::string relative = known->second;
            if (relative.empty()) {
                fail(*tree);
            } else {
                dropSubtree(*tree, relative);
            }
        }
        subscribers.erase(event.wd);
        return;
    }
    if (event.mask & IN_MOVE_SELF) {
        // A root renamed away has left its path: what is watched is the path, so the watch ends
        // as if the root were gone. A directory below it moves with its parent's events.
        for (watchedTree* tree : concerned) {
            auto known = tree->relativeOf.find(event.wd);
            if (known != tree->relativeOf.end() && known->second.empty()) {
                fail(*tree);
            }
        }
        return;
    }
    if (event.len == 0) {
        return;
    }
    std::string name = event.name;
    bool isDirectory = (event.mask & IN_ISDIR) != 0;
    if (event.mask & IN_MOVED_FROM) {
        moving.active = true;
        moving.cookie = event.cookie;
        moving.isDirectory = isDirectory;
        for (watchedTree* tree : concerned) {
            const std::string& parent = tree->relativeOf[event.wd];
            takeListed(*tree, parent, name);
            moving.from.emplace_back(tree, joinPath(parent, name));
        }
        return;
    }
    for (watchedTree* tree : concerned) {
        const std::string parent = tree->relativeOf[event.wd];
        std::string path = joinPath(parent, name);
        if (event.mask & IN_MOVED_TO) {
            auto start = std::find_if(moving.from.begin(), moving.from.end(),
                                      [&](const std::pair<watchedTree*, std::string>& from) {
                                          return secondHalf && from.first == tree;
                                      });
            if (start != moving.from.end()) {
                record(*tree, changeAction::renamedOld, start->second);
                record(*tree, changeAction::renamedNew, path);
                if (isDirectory) {
                    moveSubtree(*tree, start->second, path);
                }
                moving.from.erase(start);
            } else if (!takeListed(*tree, parent, name)) {
                record(*tree, changeAction::added, path);
            }
            if (isDirectory) {
                watchDirectory(*tree, path, false);
            }
        } else if (event.mask & IN_CREATE) {
            if (takeListed(*tree, parent, name)) {
                continue;
            }
            record(*tree, changeAction::added, path);
            if (isDirectory) {
                watchDirectory(*tree, path, true);
            }
        } else if (event.mask & IN_DELETE) {
            takeListed(*tree, parent, name);
            record(*tree, changeAction::removed, path);
            if (isDirectory) {
                dropSubtree(*tree, path);
            }
        } else if (event.mask & (IN_MODIFY | IN_ATTRIB)) {
            record(*tree, changeAction::modified, path);
        }
    }
    if (secondHalf) {
        resolveMove();
    }
}
