/*
 * Checks that a crashGuard replaces the SIGSEGV handler, the terminate and new handlers and the
 * pure-call handler while it lives, and restores exactly the ones set before it. The test first
 * installs handlers of its own, so that the state before is known and differs from whatever the
 * guard sets. handlers::now snapshots all four, and at the end the test puts back what the process
 * had.
 */
#include "crashreport/crashGuard.h"

#include "crashreport/pureCallHook.h"

#include <csignal>
#include <exception>
#include <gtest/gtest.h>
#include <new>

namespace {

void ownTerminate() {
    std::abort();
}
void ownNewHandler() {
    throw std::bad_alloc();
}
void ownPurecall() {}
void ownSignalHandler(int) {}

struct handlers {
    void (*segv)(int);
    std::terminate_handler terminate;
    std::new_handler allocation;
    purecallFunction purecall;

    static handlers now() {
        struct sigaction action;
        sigaction(SIGSEGV, nullptr, &action);
        // setPurecallHandler only hands back the previous handler when it sets a new one, so
        // reading it means setting null for a moment and then putting the old one back.
        purecallFunction purecall = setPurecallHandler(nullptr);
        setPurecallHandler(purecall);
        return {action.sa_handler, std::get_terminate(), std::get_new_handler(), purecall};
    }
    bool operator==(const handlers& o) const {
        return segv == o.segv && terminate == o.terminate && allocation == o.allocation &&
               purecall == o.purecall;
    }
};

} // namespace

TEST(crashGuard, replacesTheHandlersWhileItLivesAndPutsBackThoseFromBefore) {
    struct sigaction own = {};
    own.sa_handler = &ownSignalHandler;
    struct sigaction original;
    sigaction(SIGSEGV, &own, &original);
    std::terminate_handler originalTerminate = std::set_terminate(&ownTerminate);
    std::new_handler originalNew = std::set_new_handler(&ownNewHandler);
    purecallFunction originalPurecall = setPurecallHandler(&ownPurecall);

    const handlers before = handlers::now();
    {
        crashGuard guard;
        const handlers armed = handlers::now();
        EXPECT_NE(armed.segv, before.segv);
        EXPECT_NE(armed.terminate, before.terminate);
        EXPECT_NE(armed.allocation, before.allocation);
        EXPECT_NE(armed.purecall, before.purecall);
    }
    // Compared once the guard's scope has ended, so its destructor must restore all four.
    EXPECT_TRUE(handlers::now() == before);

    setPurecallHandler(originalPurecall);
    std::set_new_handler(originalNew);
    std::set_terminate(originalTerminate);
    sigaction(SIGSEGV, &original, nullptr);
}
