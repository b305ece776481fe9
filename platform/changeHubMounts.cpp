// Following mounts: the hub notes each change of the process's mount table, and a tree compares
// its directories with what their paths name after one, watching again each that names another
// directory.

#include "platform/changeHub.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>

// Whether the mount table changed since it was last looked at; does not wait. Looking takes the
// change note.
bool changeHub::mountTableChanged() {
    if (mountsFd < 0) {
        return false;
    }
    pollfd table = {mountsFd, POLLPRI, 0};
    int ready;
    while ((ready = poll(&table, 1, 0)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

void changeHub::countMountChange(changeInstant cameAfter) {
    const unsigned change = mountTableChanges.load() + 1;
    changesCameAfter[change % changesCameAfter.size()] = cameAfter;
    mountTableChanges.store(change);
}

mountShift changeHub::followMounts(watchedTree& tree) {
    mountShift shift;
    struct watchedPath {
        std::string relative;
        dev_t device;
        ino_t inode;
    };
    std::vector<watchedPath> watched;
    std::vector<std::string> moved;
    {
        std::lock_guard<std::mutex> guard(lock);
        const unsigned changes = mountChanges();
        // The first change not yet compared came after the hub last found the table as it was,
        // and after the tree's last comparison.
        shift.lastLook = tree.lastLook;
        if (changes != tree.mountChangesSeen &&
            changes - tree.mountChangesSeen <= changesCameAfter.size()) {
            const changeInstant cameAfter =
                changesCameAfter[(tree.mountChangesSeen + 1) % changesCameAfter.size()];
            shift.lastLook = std::max(shift.lastLook, cameAfter);
        }
        tree.mountChangesSeen = changes;
        tree.lastLook = changeFloorNow();
        if (tree.broken) {
            // A root deleted or renamed away is no change of the mount table.
            shift.rootMoved = tree.rootUnmounted;
            return shift;
        }
        watched.reserve(tree.directories.size());
        for (const auto& directory : tree.directories) {
            watched.push_back({directory.first, directory.second.device, directory.second.inode});
        }
        moved.swap(tree.unmounted);
    }
    // The paths are looked at without the lock, so that the hub goes on reading for the other
    // trees meanwhile.
    for (const watchedPath& directory : watched) {
        struct stat status;
        if (lookAt(pathIn(tree, directory.relative), directory.relative.empty(), status) &&
            status.st_dev == directory.device && status.st_ino == directory.inode) {
            continue;
        }
        if (directory.relative.empty()) {
            shift.rootMoved = true;
            return shift;
        }
        moved.push_back(directory.relative);
    }
    // A folder below another that moved goes with it.
    const std::set<std::string> all(moved.begin(), moved.end());
    std::vector<std::string> outermost;
    for (const std::string& folder : all) {
        bool below = false;
        for (std::size_t slash = folder.find('/'); slash != std::string::npos && !below;
             slash = folder.find('/', slash + 1)) {
            below = all.count(folder.substr(0, slash)) != 0;
        }
        if (!below) {
            outermost.push_back(folder);
        }
    }
    if (outermost.empty()) {
        return shift;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (tree.broken) {
        return shift;
    }
    for (const std::string& folder : outermost) {
        const std::size_t slash = folder.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : folder.substr(0, slash);
        // A folder whose parent left the tree meanwhile is gone with it.
        if (tree.directories.count(parent) == 0) {
            continue;
        }
        dropSubtree(tree, folder);
        if (watchDirectory(tree, folder, false)) {
            shift.folders.push_back(folder);
        }
    }
    return shift;
}
