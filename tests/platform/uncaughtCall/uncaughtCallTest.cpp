// callUncaught on real threads: a thread that exits or is cancelled inside the body ends as any
// thread does, its objects destroyed on the way; an exception that leaves the body ends the
// process. Built twice: against the library's callUncaught, and against the portable one that
// other processors use.

#include "platform/uncaughtCall.h"

#include <atomic>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Counts the bodies whose objects were destroyed on the way out.
std::atomic<int> unwound{0};

struct countsWhenDestroyed {
    ~countsWhenDestroyed() { ++unwound; }
};

int exitValue;

void* exitInsideTheBody(void*) {
    auto body = [] {
        countsWhenDestroyed local;
        pthread_exit(&exitValue);
    };
    callUncaught(body);
    return nullptr;
}

// Waits for ever at a cancellation point, once it has said that it waits.
void* waitToBeCancelled(void* ready) {
    int readyPipe = *static_cast<int*>(ready);
    auto body = [readyPipe] {
        countsWhenDestroyed local;
        char byte = 1;
        ssize_t written = write(readyPipe, &byte, 1);
        (void)written;
        for (;;) {
            pause();
        }
    };
    callUncaught(body);
    return nullptr;
}

} // namespace

TEST(uncaughtCall, aThreadThatExitsInsideTheBodyEndsWithItsValue) {
    const int before = unwound;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, &exitInsideTheBody, nullptr), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, &exitValue);
    EXPECT_EQ(unwound, before + 1) << "the body's objects are destroyed";
}

TEST(uncaughtCall, aThreadCancelledInsideTheBodyEndsCancelled) {
    const int before = unwound;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, &waitToBeCancelled, &ready[1]), 0);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(pthread_cancel(thread), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_EQ(unwound, before + 1) << "the body's objects are destroyed";
    close(ready[0]);
    close(ready[1]);
}

TEST(uncaughtCall, anExceptionLeavingTheBodyEndsTheProcess) {
    auto throwing = [] { throw std::runtime_error("left the body"); };
    EXPECT_DEATH(callUncaught(throwing), "terminate called after throwing an instance of "
                                         "'std::runtime_error'");
}

TEST(uncaughtCall, anExceptionCaughtInsideTheBodyStaysThere) {
    bool caught = false;
    auto body = [&caught] {
        try {
            throw std::runtime_error("caught inside");
        } catch (const std::runtime_error&) {
            caught = true;
        }
    };
    callUncaught(body);
    EXPECT_TRUE(caught);
}
