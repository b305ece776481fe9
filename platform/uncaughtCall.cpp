#include "platform/uncaughtCall.h"

extern "C" void callUncaught(void (*body)(void*), void* context) {
    body(context);
    // Keeps the call a call: as a jump, this frame would not be on the stack at all.
    __asm__ volatile("" ::: "memory");
}
