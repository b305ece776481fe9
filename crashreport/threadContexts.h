#pragma once

#include <cstddef>
#include <sys/types.h>
#include <ucontext.h>

// The other threads of the process as a crash report sees them. A thread's context is read by a
// signal to that thread, whose handler copies the context into memory set aside beforehand and
// then waits, so that its stack stays as the context describes it, until it is released. The
// threads of a batch are asked all at once, so that the time each takes to be scheduled passes
// for all of them together. Nothing here allocates.
namespace threadContexts {

typedef void (*threadVisitor)(pid_t thread, void* context);

// Visits every thread of the process, in the order the system lists them.
void forEachThread(threadVisitor visit, void* context);

// Installs the handler of the signal that asks a thread for its context.
void prepare();

// The most threads in one batch.
constexpr std::size_t batchRoom = 32;

// Asks each of the threads (at most batchRoom) for its context and waits until all have answered
// or a short bound has passed. Releases the batch before. A thread that did not answer in time
// (it may block the signal, or be stopped) gets no context.
void captureBatch(const pid_t* threads, std::size_t count);

// The context of the batch's thread at index, while that thread waits; null when it did not
// answer in time.
const ucontext_t* captured(std::size_t index);

// Lets the threads of the batch go on. Harmless when none is held.
void release();

} // namespace threadContexts
