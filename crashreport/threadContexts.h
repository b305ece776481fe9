#pragma once

#include <sys/types.h>
#include <ucontext.h>

// The other threads of the process as a crash report sees them. A thread's context is read by a
// signal to that thread, whose handler copies the context into memory set aside beforehand and
// then waits, so that its stack stays as the context describes it, until it is released. Nothing
// here allocates.
namespace threadContexts {

typedef void (*threadVisitor)(pid_t thread, void* context);

// Visits every thread of the process, in the order the system lists them.
void forEachThread(threadVisitor visit, void* context);

// Installs the handler of the signal that asks a thread for its context.
void prepare();

// The context of thread, while that thread waits; null when it did not answer within a short
// bound (it may block the signal, or be stopped). Call release before the next capture.
const ucontext_t* capture(pid_t thread);

// Lets the captured thread go on. Harmless when none is held.
void release();

} // namespace threadContexts
