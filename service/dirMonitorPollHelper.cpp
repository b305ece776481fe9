#include "service/dirMonitorPollHelper.h"

#include "platform/debugOutput.h"
#include "platform/pathNames.h"
#include "service/dirEventQueue.h"
#include "service/pollPacer.h"
#include "xmlconfig/xmlElement.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

namespace {

// A helper lists one directory and keeps names: a few KiB of stack are all it takes.
const unsigned int helperStackSize = 256 * 1024;

// A directory, or a link to one, as the toolkit's listing takes it.
bool isDirectoryAt(int directory, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat status;
    return fstatat(directory, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

bool directoryExists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// False once the queue is closed: the monitor is going away.
bool push(dirEventQueue* queue, int type, const std::string& path) {
    dirEvent event;
    event.type = type;
    event.path = toWide(path);
    return queue->push(event);
}

// False when the system cannot start the helper.
bool startPollHelper(threadGroup* group, const std::string& path, dirEventQueue* queue,
                     pollPacer* pacer, changeInstant arrivedSince, bool root,
                     directoryListing& found) {
    try {
        new dirMonitorPollHelper(group, path, queue, pacer, arrivedSince, root, found);
        return true;
    } catch (const std::runtime_error&) {
        outputDebugString("Could not start the polling thread for " + path + ".");
        found.entries.clear();
        return false;
    }
}

// Reports the entries a helper found in its directory and starts the helpers of its
// sub-directories, and so on below, depth first. The directories still to finish are a list of
// its own rather than the call stack: a tree can be as deep as paths allow.
bool reportAndDescend(threadGroup* group, directoryListing found, dirEventQueue* queue,
                      pollPacer* pacer, changeInstant arrivedSince) {
    struct pendingDirectory {
        directoryListing listing;
        std::size_t next;
    };
    std::vector<pendingDirectory> stack;
    stack.push_back({std::move(found), 0});
    while (!stack.empty()) {
        pendingDirectory& current = stack.back();
        if (current.next == current.listing.entries.size()) {
            stack.pop_back();
            continue;
        }
        const listedEntry& entry = current.listing.entries[current.next++];
        const std::string full = joinPath(current.listing.path, entry.name);
        if (entry.arrived && !push(queue, dirEvent::appeared, full)) {
            return false;
        }
        if (entry.directory) {
            directoryListing below;
            startPollHelper(group, full, queue, pacer, arrivedSince, false, below);
            stack.push_back({std::move(below), 0}); // current is not used past this point
        }
    }
    return true;
}

std::string normalisedPath(const std::string& path, bool directory) {
    const wxString wide = toWide(path);
    wxFileName name = directory ? wxFileName::DirName(wide) : wxFileName(wide);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    return toNarrow(directory ? name.GetPath() : name.GetFullPath());
}

} // namespace

dirMonitorPollHelper::dirMonitorPollHelper(threadGroup* group, const std::string& p,
                                           dirEventQueue* q, pollPacer* pc,
                                           changeInstant arrivedSince, bool root,
                                           directoryListing& found)
    : controllableThread(group), queue(q), pacer(pc), lastWrite(0), lastWriteValid(false),
      lastListed(changeFloorNow()) {
    struct stat status;
    const bool exists = stat(p.c_str(), &status) == 0;
    isDirectory = exists && S_ISDIR(status.st_mode);
    waitsForDirectory = root && (isDirectory || !exists);
    waiting = waitsForDirectory && !isDirectory;
    path = normalisedPath(p, isDirectory || waiting);
    if (exists) {
        lastWrite = status.st_mtime;
        lastWriteValid = true;
    }
    found.path = path;
    if (isDirectory) {
        found.entries = listEntries(arrivedSince);
    }
    start(helperStackSize);
}

wxThread::ExitCode dirMonitorPollHelper::threadBody() {
    if (!isDirectory && !lastWriteValid && !waiting) {
        return nullptr;
    }
    const pollPacer::waitFunction wait = [this](std::chrono::milliseconds time) {
        waitForCommand(time);
    };
    while (!checkControl() && poll()) {
        pacer->betweenRounds(wait);
    }
    return nullptr;
}

bool dirMonitorPollHelper::poll() {
    if (waiting) {
        if (!directoryExists(path)) {
            return true;
        }
        // The watched directory is there (again): what changed in it since it was last listed
        // arrived while nobody looked.
        waiting = false;
        isDirectory = true;
        const changeInstant since = lastListed;
        lastListed = changeFloorNow();
        return reportAndDescend(getGroup(), {path, listEntries(since)}, queue, pacer, since);
    }
    const changeInstant listing = changeFloorNow();
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        if (!waitsForDirectory) {
            return false; // a vanished sub-directory is reported by its parent, not by its own
                          // helper
        }
        // Its old sub-directories' helpers end by themselves; the names go with them.
        waiting = true;
        known.clear();
        return true;
    }
    if (isDirectory) {
        lastListed = listing;
        return relist();
    }
    if (status.st_mtime != lastWrite || !lastWriteValid) {
        lastWrite = status.st_mtime;
        lastWriteValid = true;
        return push(queue, dirEvent::fileChanged, path);
    }
    return true;
}

std::vector<listedEntry> dirMonitorPollHelper::listEntries(changeInstant arrivedSince) {
    known.clear();
    std::vector<listedEntry> entries;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
    if (listing == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        return entries; // a directory that cannot be opened yields no names
    }
    const arrivalTest arrivals(fd, arrivedSince);
    while (const dirent* entry = readdir(listing)) {
        if (isDotOrDotDot(entry->d_name)) {
            continue;
        }
        known.emplace_back(entry->d_name);
        // Since everythingArrived no entry's times need reading.
        bool arrived = arrivals.anyArrived();
        if (arrived && arrivedSince != everythingArrived) {
            changeInstant arrival;
            bool itself;
            arrived = arrivals.arrived(entry->d_name, arrival, itself);
        }
        entries.push_back({entry->d_name, arrived, isDirectoryAt(fd, *entry)});
    }
    closedir(listing);
    if (arrivals.anyArrived()) {
        // Reported in ascending order.
        std::sort(entries.begin(), entries.end(),
                  [](const listedEntry& a, const listedEntry& b) { return a.name < b.name; });
    }
    return entries;
}

bool dirMonitorPollHelper::relist() {
    // The names usually come in the order of the last listing: compare them as they come and copy
    // them only once one differs. A directory that cannot be listed counts as empty.
    found.clear();
    std::size_t same = 0;
    bool differs = false;
    if (DIR* listing = opendir(path.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            if (isDotOrDotDot(entry->d_name)) {
                continue;
            }
            if (!differs) {
                if (same < known.size() && known[same] == entry->d_name) {
                    ++same;
                    continue;
                }
                differs = true;
                found.assign(known.begin(), known.begin() + same);
            }
            found.emplace_back(entry->d_name);
        }
        closedir(listing);
    }
    if (!differs) {
        if (same == known.size()) {
            return true;
        }
        found.assign(known.begin(), known.begin() + same);
    }

    std::vector<std::string> before = known;
    std::vector<std::string> now = found;
    std::sort(before.begin(), before.end());
    std::sort(now.begin(), now.end());
    std::vector<std::string> appeared;
    std::vector<std::string> vanished;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(appeared));
    std::set_difference(before.begin(), before.end(), now.begin(), now.end(),
                        std::back_inserter(vanished));
    known.swap(found);
    found.clear();

    for (const std::string& name : appeared) {
        const std::string full = pathOf(name);
        if (!push(queue, dirEvent::appeared, full)) {
            return false;
        }
        // Everything already inside a new sub-directory has appeared too.
        if (directoryExists(full) &&
            !startPollHelpers(getGroup(), full, queue, pacer, everythingArrived)) {
            return false;
        }
    }
    for (const std::string& name : vanished) {
        if (!push(queue, dirEvent::vanished, pathOf(name))) {
            return false;
        }
    }
    return true;
}

std::string dirMonitorPollHelper::pathOf(const std::string& name) const {
    return joinPath(path, name);
}

bool startPollHelpers(threadGroup* group, const std::string& path, dirEventQueue* queue,
                      pollPacer* pacer, changeInstant arrivedSince, bool root) {
    // The helper has listed its directory and runs, or has already ended: only what it found is
    // used from here on.
    directoryListing found;
    return !startPollHelper(group, path, queue, pacer, arrivedSince, root, found) ||
           reportAndDescend(group, std::move(found), queue, pacer, arrivedSince);
}
