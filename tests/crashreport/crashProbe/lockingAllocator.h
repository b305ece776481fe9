#pragma once

namespace probe {

// Takes the lock of the probe's allocator and keeps it: from now on every allocation waits, as
// after a crash inside the allocator.
void holdAllocatorLock();

} // namespace probe
