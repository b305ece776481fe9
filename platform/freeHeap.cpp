#include "platform/freeHeap.h"

#include <malloc.h>

void releaseFreeHeap() {
    // Every arena, each free page inside it as well as at its top.
    malloc_trim(0);
}
