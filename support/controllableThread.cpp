#include "support/controllableThread.h"

#include "support/threadGroup.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// System thread ids of members that have left their groups and may still be running.
std::mutex finishingLock;
std::vector<pid_t> finishing;
// Ended threads are forgotten whenever the list has doubled: many members ending at once (the
// helpers of a large tree) then cost each a constant share of the clean-up, not a scan.
std::size_t forgetAt = 64;

bool ended(pid_t thread) {
    return access(("/proc/self/task/" + std::to_string(thread)).c_str(), F_OK) != 0;
}

void forgetEnded() {
    finishing.erase(std::remove_if(finishing.begin(), finishing.end(), ended), finishing.end());
}

} // namespace

controllableThread::controllableThread(threadGroup* g)
    : wxThread(wxTHREAD_DETACHED), group(g), acknowledge(1, 1), commandReady(0, 1), left(false) {
    group->add(this);
}

controllableThread::~controllableThread() {
    // Only a thread that never ran gets here still in its group (start failed, or the derived
    // constructor threw): without this its group would wait for it forever.
    if (!left) {
        leave();
    }
}

void controllableThread::pause() {
    send(commandPause);
}

void controllableThread::resume() {
    send(commandContinue);
}

void controllableThread::stop() {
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
    leave();
    std::lock_guard<std::mutex> hold(finishingLock);
    finishing.push_back(gettid());
    if (finishing.size() >= forgetAt) {
        forgetEnded();
        forgetAt = std::max<std::size_t>(64, 2 * finishing.size());
    }
}

void controllableThread::awaitFinishedThreads() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(finishingLock);
            forgetEnded();
            if (finishing.empty() || std::chrono::steady_clock::now() > deadline) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void controllableThread::leave() {
    // A controller may be waiting for an acknowledgement while it holds the group's lock, which
    // remove needs: release it first, or both would wait forever.
    left = true;
    acknowledge.Post();
    group->remove(this);
}
