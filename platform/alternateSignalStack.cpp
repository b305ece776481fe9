/*
 * The constructor maps a guard page plus the stack, makes the guard inaccessible and installs the
 * rest with sigaltstack; the destructor disables the stack and unmaps both. mapping stays null
 * when any step fails, so the destructor then does nothing.
 */
#include "platform/alternateSignalStack.h"

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t pageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

alternateSignalStack::alternateSignalStack() : mapping(nullptr) {
    // One inaccessible page below it: a handler that outgrows it faults instead of writing over
    // whatever lies there.
    const std::size_t guard = pageSize();
    void* memory = mmap(nullptr, guard + size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) {
        return;
    }
    stack_t stack = {};
    stack.ss_sp = static_cast<char*>(memory) + guard;
    stack.ss_size = size;
    if (mprotect(memory, guard, PROT_NONE) != 0 || sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, guard + size);
        return;
    }
    mapping = memory;
}

alternateSignalStack::~alternateSignalStack() {
    if (mapping == nullptr) {
        return;
    }
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    // The memory is unmapped only once the stack is disabled; if disabling fails, it stays mapped.
    if (sigaltstack(&off, nullptr) == 0) {
        munmap(mapping, pageSize() + size);
    }
}
