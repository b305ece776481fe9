// Part of qv_service only: its threads share two malloc arenas. By default every thread that
// meets a busy arena may open one of its own, up to eight per processor, and a service that runs
// a thread per watched directory then keeps dozens of arenas, each holding memory of its own.
// The unit threads allocate little, and rarely at the same time.

#include <malloc.h>

namespace {

struct boundedArenas {
    boundedArenas() { mallopt(M_ARENA_MAX, 2); }
} arenas;

} // namespace
