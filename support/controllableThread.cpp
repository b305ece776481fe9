#include "support/controllableThread.h"

#include "platform/threadBody.h"
#include "support/threadGroup.h"

#include <limits>
#include <pthread.h>
#include <stdexcept>

namespace {

pthread_key_t threadEndKey();

constexpr std::chrono::steady_clock::rep notRequested =
    std::numeric_limits<std::chrono::steady_clock::rep>::max();

// The group hears of a thread's end from the destructor of a per-thread key, which the system
// runs after every thread_local destructor. It waits one more round of key destructors, so that
// the toolkit's per-thread data (whose keys may be made later than ours) is freed first: a process
// that ends right after stopAll then finds nothing of the thread still allocated.
void tellGroupThreadEnded(void* group) {
    thread_local bool waitedARound = false;
    if (!waitedARound) {
        waitedARound = true;
        if (pthread_setspecific(threadEndKey(), group) == 0) {
            return;
        }
    }
    static_cast<threadGroup*>(group)->threadEnded();
}

pthread_key_t threadEndKey() {
    static const pthread_key_t key = [] {
        pthread_key_t made{};
        if (pthread_key_create(&made, tellGroupThreadEnded) != 0) {
            throw std::runtime_error("Could not make the key that tells a thread's end");
        }
        return made;
    }();
    return key;
}

} // namespace

controllableThread::controllableThread(threadGroup* g)
    : wxThread(wxTHREAD_DETACHED), group(g), acknowledge(1, 1), commandReady(0, 1), left(false),
      stopRequestedAt(notRequested) {
    threadEndKey();
    group->add(this);
}

controllableThread::~controllableThread() {
    // Only a thread that never ran gets here still in its group (start failed, or the derived
    // constructor threw): without this its group would wait for it forever.
    if (!left) {
        leave(false);
    }
}

void controllableThread::pause() {
    send(commandPause);
}

void controllableThread::resume() {
    send(commandContinue);
}

void controllableThread::stop() {
    // Visible at once, before the wait for an earlier command's acknowledgement. A later stop
    // does not lengthen the grace of the first.
    std::chrono::steady_clock::rep unset = notRequested;
    stopRequestedAt.compare_exchange_strong(
        unset, std::chrono::steady_clock::now().time_since_epoch().count());
    send(commandStop);
}

bool controllableThread::stopRequestedFor(std::chrono::steady_clock::duration grace) const {
    const std::chrono::steady_clock::rep at = stopRequestedAt;
    const std::chrono::steady_clock::rep now =
        std::chrono::steady_clock::now().time_since_epoch().count();
    return at != notRequested && now - at >= grace.count();
}

void controllableThread::waitForCommand(std::chrono::milliseconds time) {
    if (commandReady.WaitTimeout(static_cast<unsigned long>(time.count())) == wxSEMA_NO_ERROR) {
        // Its controller waits for the acknowledgement, so nothing else is posted meanwhile.
        commandReady.Post();
    }
}

void controllableThread::send(int newCommand) {
    acknowledge.Wait();
    if (left) {
        // Nobody will consume it: give the acknowledgement back for the next controller.
        acknowledge.Post();
        return;
    }
    command = newCommand;
    commandReady.Post();
}

bool controllableThread::checkControl() {
    if (commandReady.TryWait() != wxSEMA_NO_ERROR) {
        return false;
    }
    for (;;) {
        // Read before acknowledging: once acknowledged, a controller may write the next command.
        const int current = command;
        acknowledge.Post();
        if (current != commandPause) {
            return current == commandStop;
        }
        commandReady.Wait();
    }
}

void controllableThread::start(unsigned int stackSize) {
    if (Create(stackSize) != wxTHREAD_NO_ERROR || Run() != wxTHREAD_NO_ERROR) {
        throw std::runtime_error("Could not start a thread");
    }
}

wxThread::ExitCode controllableThread::Entry() {
    ExitCode result = nullptr;
    runThreadBody([this, &result] { result = threadBody(); });
    return result;
}

void controllableThread::OnExit() {
    threadGroup* const myGroup = group;
    const bool told = pthread_setspecific(threadEndKey(), myGroup) == 0;
    leave(true);
    if (!told) {
        // Slightly early rather than never: the group would wait for this thread for ever.
        myGroup->threadEnded();
    }
}

void controllableThread::leave(bool threadGoesOn) {
    // A controller may be waiting for an acknowledgement while it holds the group's lock, which
    // remove needs: release it first, or both would wait forever.
    left = true;
    acknowledge.Post();
    group->remove(this, threadGoesOn);
}
