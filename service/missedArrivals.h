#pragma once

#include "service/entryChanges.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>

// What a change-notification watch uses to learn the arrivals it missed: changes lost in a burst
// that overflowed the request's buffer, changes made while the watched directory was gone, and
// what a directory that a change of the mount table shows in place of a watched one holds.
// Instead of a list of every entry of the tree, it keeps one instant, before which everything has
// been reported, and the few names reported around that instant. An entry arrived since then when
// it changed since then in a directory whose entries changed too; an older entry that was only
// rewritten in such a directory counts as well, so that nothing that arrived is missed.
class missedArrivals {
public:
    missedArrivals();

    // A new watch: nothing before now is missed.
    void restart();
    // Right before every request: its changes are those from this instant on.
    void requestMade();
    // An entry that a record reports as added: false when a scan has reported it already.
    bool addedByRecord(const std::string& name);
    // An entry that a record reports as removed or renamed away: its name may arrive again.
    void left(const std::string& name);
    // The records of the latest request have all been handed on.
    void completed();
    // The changes of the latest request were lost: reports, once each, every entry of the tree
    // below root that arrived since the changes last reported, a directory before what is in it.
    // Names are relative to root, with "/" between their parts.
    void scan(const std::string& root, const std::function<void(const std::string&)>& report);
    // The watched directory's path names another directory now, mounted over it or uncovered:
    // what that one holds arrived when it changed at or after lastLook, the last moment the old
    // one was known to be shown. Names reported from the old one mean nothing there. The next
    // scan reports them.
    void replaced(changeInstant lastLook);
    // The same for a folder of the tree, watched again already: reports every entry below it (not
    // the folder itself) that changed at or after lastLook, with the folder's path in front.
    void scanFolder(const std::string& root, const std::string& folder, changeInstant lastLook,
                    const std::function<void(const std::string&)>& report);

    // Entries reported by a scan are remembered up to this many, so that their records, which
    // may still come, are not reported again; a flood beyond it may see an entry twice.
    static constexpr std::size_t scannedLimit = 4096;

private:
    struct reported {
        // No later than the entry's change time when it was reported.
        changeInstant bound;
        bool byScan;
    };

    void forgetBefore(changeInstant instant);
    void reportFound(const std::string& name, changeInstant arrival,
                     const std::function<void(const std::string&)>& report);

    // Every change before this has been reported.
    changeInstant since;
    changeInstant requestMark;
    // Names reported whose change time may still be at or after since.
    std::map<std::string, reported> recent;
    std::size_t scanned;
};
