// The probe's allocator: the C library's, behind a lock of its own, so that a test can crash
// while the lock is held or once the allocator aborts.
#include "lockingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <pthread.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

struct locked {
    locked() { pthread_mutex_lock(&lock); }
    ~locked() { pthread_mutex_unlock(&lock); }
};

std::atomic<bool> damaged{false};

void allocating() {
    if (damaged.load()) {
        std::abort();
    }
}

} // namespace

extern "C" void* malloc(std::size_t size) {
    allocating();
    locked guard;
    return __libc_malloc(size);
}

extern "C" void free(void* block) {
    locked guard;
    __libc_free(block);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    allocating();
    locked guard;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
    allocating();
    locked guard;
    return __libc_realloc(block, size);
}

void probe::holdAllocatorLock() {
    pthread_mutex_lock(&lock);
}

void probe::damageAllocator() {
    damaged.store(true);
}
