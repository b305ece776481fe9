#pragma once

#include <cstdint>

// An instant on the clock that the file system stamps status changes with (an entry's creation,
// a rename, a write all set its change time), in nanoseconds.
typedef std::int64_t changeInstant;

// No entry changed before this: anything that changes from now on gets a change time at or after
// it. Read from the clock the file system itself uses, which may lag the precise one. The converse
// does not hold: a file system may stamp a change up to a clock tick later than this shows (finer
// stamps handed out within the tick), so what changed shortly before may have a change time at or
// after it too.
changeInstant changeFloorNow();
// Anything that changed before now has a change time before this.
changeInstant changeCeilingNow();
