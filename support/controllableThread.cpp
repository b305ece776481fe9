#include "support/controllableThread.h"

#include "support/threadGroup.h"

#include <stdexcept>

namespace {

// Destroyed when the system thread exits, after the toolkit has deleted the thread object and
// finished with the thread.
struct threadEndSignal {
    threadGroup* group = nullptr;
    ~threadEndSignal() {
        if (group != nullptr) {
            group->threadEnded();
        }
    }
};

thread_local threadEndSignal endOfThisThread;

} // namespace

controllableThread::controllableThread(threadGroup* g)
    : wxThread(wxTHREAD_DETACHED), group(g), acknowledge(1, 1), commandReady(0, 1), left(false),
      stopping(false) {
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
    // Visible at once, before the wait for an earlier command's acknowledgement.
    stopping = true;
    send(commandStop);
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

void controllableThread::OnExit() {
    endOfThisThread.group = group;
    leave(true);
}

void controllableThread::leave(bool threadGoesOn) {
    // A controller may be waiting for an acknowledgement while it holds the group's lock, which
    // remove needs: release it first, or both would wait forever.
    left = true;
    acknowledge.Post();
    group->remove(this, threadGoesOn);
}
