#pragma once

// Gives back to the system the pages that the allocator holds free, inside its arenas as well as
// at their tops. Memory freed is otherwise kept for reuse by the process for as long as it runs,
// up to the most it ever held.
void releaseFreeHeap();
