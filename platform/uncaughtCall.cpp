#include "platform/uncaughtCall.h"

#include <unwind.h>

#if defined(__x86_64__)

// The personality routine of callUncaught's frame (uncaughtCall.S). The search for a handler
// (phase 1) fails there, so the C++ run-time calls std::terminate at the throw; a forced
// unwinding (a thread that is cancelled or exits) passes as through any frame. Only the assembly
// refers to it, which link-time optimisation does not see: kept as used.
extern "C" __attribute__((used)) _Unwind_Reason_Code
qvStopExceptionSearch(int, _Unwind_Action actions, _Unwind_Exception_Class, _Unwind_Exception*,
                      _Unwind_Context*) {
    return (actions & _UA_FORCE_UNWIND) ? _URC_CONTINUE_UNWIND : _URC_FATAL_PHASE1_ERROR;
}

#endif
