// Part of qv_service only: its threads share one malloc arena. By default every thread that meets
// a busy arena may open one of its own, up to eight per processor, and a service that runs a
// thread per watched directory then keeps dozens of arenas, each holding memory of its own. The
// unit threads allocate little, and rarely at the same time.
//
// One arena, not two: the service's thread builds the first configuration and its units, the
// control thread those of every reload. In arenas of their own, the memory that a reload frees on
// the one side is never reused on the other, and stays with the service for good, some
// megabytes for every thousand directories.

#include <malloc.h>

namespace {

struct sharedArena {
    sharedArena() { mallopt(M_ARENA_MAX, 1); }
} arena;

} // namespace
