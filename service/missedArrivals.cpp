#include "service/missedArrivals.h"

#include "platform/pathNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How long an entry reported by a scan waits for its own record, which the system may still
// hold when the scan is over.
const changeInstant recordDelay = 1000000000;

// Calls found for every entry below the folder of root (relative to it; "" is root itself) that
// arrived at or after since, skipping the entries of directories that have not changed since.
// Names are relative to root. Links are entries, never followed.
void walkArrivals(const std::string& root, const std::string& folder, changeInstant since,
                  const std::function<void(const std::string&, changeInstant)>& found) {
    std::vector<std::string> pending = {folder};
    while (!pending.empty()) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        const std::string full = relative.empty() ? root : root + "/" + relative;
        int fd = open(full.c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC | (relative.empty() ? 0 : O_NOFOLLOW));
        DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
        if (listing == nullptr) {
            if (fd >= 0) {
                close(fd);
            }
            continue;
        }
        const arrivalTest arrivals(fd, since);
        while (const dirent* entry = readdir(listing)) {
            const char* name = entry->d_name;
            if (isDotOrDotDot(name)) {
                continue;
            }
            bool isDirectory = entry->d_type == DT_DIR;
            changeInstant arrival;
            if (arrivals.anyArrived()) {
                if (arrivals.arrived(name, arrival, isDirectory)) {
                    found(joinPath(relative, name), arrival);
                }
            } else if (entry->d_type == DT_UNKNOWN) {
                struct stat status;
                isDirectory =
                    fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
            }
            if (isDirectory) {
                pending.push_back(joinPath(relative, name));
            }
        }
        closedir(listing);
    }
}

} // namespace

missedArrivals::missedArrivals() : since(changeFloorNow()), requestMark(since), scanned(0) {}

void missedArrivals::restart() {
    since = changeFloorNow();
    requestMark = since;
    recent.clear();
    scanned = 0;
}

void missedArrivals::requestMade() {
    requestMark = changeFloorNow();
}

bool missedArrivals::addedByRecord(const std::string& name) {
    auto known = recent.find(name);
    if (known != recent.end() && known->second.byScan) {
        recent.erase(known);
        --scanned;
        return false;
    }
    recent[name] = reported{changeCeilingNow(), false};
    return true;
}

void missedArrivals::left(const std::string& name) {
    // The name and everything below it, which sorts between "name/" and "name0".
    auto first = recent.lower_bound(name);
    auto last = recent.lower_bound(name + "0");
    for (auto entry = first; entry != last;) {
        if (entry->first == name || entry->first.compare(0, name.size() + 1, name + "/") == 0) {
            scanned -= entry->second.byScan;
            entry = recent.erase(entry);
        } else {
            ++entry;
        }
    }
}

void missedArrivals::completed() {
    since = requestMark;
    forgetBefore(since);
}

void missedArrivals::scan(const std::string& root,
                          const std::function<void(const std::string&)>& report) {
    walkArrivals(root, "", since, [&](const std::string& name, changeInstant arrival) {
        reportFound(name, arrival, report);
    });
    completed();
}

void missedArrivals::replaced(changeInstant lastLook) {
    since = lastLook;
    recent.clear();
    scanned = 0;
}

void missedArrivals::scanFolder(const std::string& root, const std::string& folder,
                                changeInstant lastLook,
                                const std::function<void(const std::string&)>& report) {
    left(folder);
    walkArrivals(root, folder, lastLook, [&](const std::string& name, changeInstant arrival) {
        reportFound(name, arrival, report);
    });
}

void missedArrivals::reportFound(const std::string& name, changeInstant arrival,
                                 const std::function<void(const std::string&)>& report) {
    if (recent.count(name) != 0) {
        return;
    }
    report(name);
    // Its record may still come, even for an entry made before the request whose changes were
    // lost: the kernel's queue is read behind the changes, so what it still held when the loss
    // was handed on comes with the next request.
    if (scanned < scannedLimit) {
        recent[name] = reported{arrival, true};
        ++scanned;
    }
}

void missedArrivals::forgetBefore(changeInstant instant) {
    // A scan takes a stamp up to one grain before the instant for a later one: the names reported
    // in that time are kept, so that it does not report them again.
    for (auto entry = recent.begin(); entry != recent.end();) {
        const reported& r = entry->second;
        if (r.bound < instant - coarsestStampGrain - (r.byScan ? recordDelay : 0)) {
            scanned -= r.byScan;
            entry = recent.erase(entry);
        } else {
            ++entry;
        }
    }
}
