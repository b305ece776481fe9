#pragma once

#include <cstdint>

// An instant on the clock that the file system stamps status changes with (an entry's creation,
// a rename, a write all set its change time), in nanoseconds.
typedef std::int64_t changeInstant;

// No entry changed before this: anything that changes from now on gets a change time at or after
// it. Read from the clock the file system itself uses, which may lag the precise one.
changeInstant changeFloorNow();
// Anything that changed before now has a change time before this.
changeInstant changeCeilingNow();

// Whether anything can have arrived in the open directory at or after the instant: an entry
// cannot be made, moved in or renamed there without changing the directory.
bool entriesChangedSince(int directory, changeInstant since);

// An instant before every other: what an entry that cannot be read is taken to have.
const changeInstant longAgo = INT64_MIN;

// When an entry of the open directory last arrived there, as far as its times tell: for a file or
// link, when its status last changed (made, moved in, renamed, or rewritten: nothing tells these
// apart); for a directory, when it was made, since its status changes with its own entries too.
// Where the file system keeps no birth times, a directory counts as a file does. Links are not
// followed. isDirectory receives whether the entry itself is a directory.
changeInstant entryArrival(int directory, const char* name, bool& isDirectory);

// When the entry at the path last changed its status.
changeInstant statusChange(const char* path);
