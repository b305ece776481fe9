#pragma once

#include "platform/alternateSignalStack.h"
#include "platform/uncaughtCall.h"

// What every thread the project creates runs its body under: an alternate signal stack, so that
// a stack overflow is reported, and no catch of its callers, so that an exception that leaves
// the body ends the process through the crash guard instead of ending the thread in silence.
template <class Function> void runThreadBody(Function body) {
    alternateSignalStack signalStack;
    callUncaught(body);
}
