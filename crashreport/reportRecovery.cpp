#include "crashreport/reportRecovery.h"

#include <csetjmp>
#include <csignal>

namespace {

constexpr int maxDepth = 4;
sigjmp_buf points[maxDepth];
// The number of blocks running.
volatile sig_atomic_t depth = 0;

} // namespace

bool reportRecovery::runGuarded(void (*block)(void*), void* context) {
    const int level = depth;
    if (level == maxDepth) {
        // Deeper than foreseen: a fault ends the block around it.
        block(context);
        return true;
    }
    // The signal mask comes back with the jump: the handler's own blocked signals go with it.
    if (sigsetjmp(points[level], 1) != 0) {
        depth = level;
        return false;
    }
    depth = level + 1;
    block(context);
    depth = level;
    return true;
}

void reportRecovery::recoverFromFault() {
    if (depth > 0) {
        siglongjmp(points[depth - 1], 1);
    }
}
