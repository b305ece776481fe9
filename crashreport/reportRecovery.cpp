#include "crashreport/reportRecovery.h"

#include <csetjmp>
#include <csignal>

namespace {

sigjmp_buf point;
volatile sig_atomic_t pointSet = 0;

} // namespace

bool reportRecovery::runGuarded(void (*block)(void*), void* context) {
    // The signal mask comes back with the jump: the handler's own blocked signals go with it.
    if (sigsetjmp(point, 1) != 0) {
        pointSet = 0;
        return false;
    }
    pointSet = 1;
    block(context);
    pointSet = 0;
    return true;
}

void reportRecovery::recoverFromFault() {
    if (pointSet) {
        pointSet = 0;
        siglongjmp(point, 1);
    }
}
