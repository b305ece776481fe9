// callUncaught where uncaughtCall.S has no frame for the processor. Built elsewhere too with
// QV_UNCAUGHT_CALL_PORTABLE, for its tests.

#if !defined(__x86_64__) || defined(QV_UNCAUGHT_CALL_PORTABLE)

#include "platform/uncaughtCall.h"

#include <cxxabi.h>
#include <exception>

// The stack between the throw and here is unwound before std::terminate. A thread that is
// cancelled or exits unwinds with the C library's forced unwinding, which must go on to the
// thread's start: stopping it aborts the process. That unwinding carries no object, so the
// handler's reference is bound to none; it is only thrown on.
extern "C" __attribute__((no_sanitize("null"))) void callUncaught(void (*body)(void*),
                                                                  void* context) {
    try {
        body(context);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        std::terminate();
    }
}

#endif
