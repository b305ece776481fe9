#pragma once

#include "platform/changeClock.h"

#include <cstdint>

// An instant before every other: what an entry that cannot be read is taken to have, and so one
// since which everything has arrived.
const changeInstant longAgo = INT64_MIN;
// An instant after every other: nothing has arrived since.
const changeInstant farFuture = INT64_MAX;

// The coarsest grain of the time stamps of a file system: FAT keeps two seconds.
const changeInstant coarsestStampGrain = 2000000000;

// Whether a file system's time stamp may record a moment at or after since. A file system keeps
// its stamps to its own grain (a second for ext4 with small inodes, ten milliseconds or two seconds
// for FAT), cut down to it: a stamp up to one grain before since may still record a later moment.
bool stampAtOrAfter(changeInstant stamp, changeInstant since);

// Which entries of one open directory arrived at or after an instant, for one listing of it.
// Nothing can have arrived in a directory whose own entries have not changed since: an entry cannot
// be made, moved in or renamed there without changing the directory.
class arrivalTest {
public:
    arrivalTest(int directory, changeInstant since);

    // False when no entry can have arrived; then no entry needs asking.
    bool anyArrived() const { return entriesChanged; }

    // Whether the entry arrived at or after the instant, as far as its stamp can tell (see
    // stampAtOrAfter). Unless anyArrived is false (then nothing is read), arrival receives when it
    // last arrived, as far as its times tell: for a file or link, when its status last changed
    // (made, moved in, renamed, or rewritten: nothing tells these apart); for a directory, when it
    // was made, since its status changes with its own entries too; longAgo when it cannot be read.
    // Where the file system keeps no birth times, a directory counts as a file does. Links are not
    // followed; isDirectory receives whether the entry itself is a directory.
    bool arrived(const char* name, changeInstant& arrival, bool& isDirectory) const;

private:
    int directory;
    changeInstant since;
    bool entriesChanged;
};
