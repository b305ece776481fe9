#pragma once

namespace probe {

// Takes the lock of the probe's allocator and keeps it: from now on every allocation waits, as
// after a crash inside the allocator.
void holdAllocatorLock();

// From now on every allocation aborts, as the C library's allocator does when it finds its heap
// damaged.
void damageAllocator();

} // namespace probe
