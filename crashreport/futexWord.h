#pragma once

#include <atomic>

// Waiting on a word of memory with the kernel's futex: what the threads of a crashing process may
// use to meet, as a signal handler may call it and it allocates nothing.
namespace futexWord {

// Waits while word holds expected, at most the given time; a wake or a signal may end it early.
void wait(std::atomic<int>& word, int expected, long milliseconds);
// Wakes every thread waiting on word.
void wakeAll(std::atomic<int>& word);

} // namespace futexWord
