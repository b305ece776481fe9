#pragma once

#include <cstddef>

// An alternate signal stack for the calling thread while the object lives. The crash guard's
// handlers run on it, so that a thread that has used up its own stack is still reported. Every
// thread the project creates holds one for its whole life (see threadBody.h); so does main.
class alternateSignalStack {
public:
    // Room for the whole crash report: the stack walk, the symbol and line lookups. Pages that
    // are never touched take no memory.
    static constexpr std::size_t size = 512 * 1024;

    // Without memory for it the thread goes on without one, as before.
    alternateSignalStack();
    ~alternateSignalStack();
    alternateSignalStack(const alternateSignalStack&) = delete;
    alternateSignalStack& operator=(const alternateSignalStack&) = delete;

private:
    void* mapping;
};
