#include "platform/directoryWatch.h"

#include "platform/changeHub.h"

#include <fcntl.h>
#include <unistd.h>

directoryWatch::directoryWatch() : phase(nextWakePhase()) {}

directoryWatch::~directoryWatch() {
    close();
}

bool directoryWatch::open(const std::string& directory) {
    close();
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    tree.reset(new watchedTree);
    tree->root = directory;
    return true;
}

bool directoryWatch::isOpen() const {
    return tree != nullptr;
}

void directoryWatch::close() {
    if (hub) {
        std::lock_guard<std::mutex> guard(hub->lock);
        hub->stop(*tree);
    }
    hub.reset();
    tree.reset();
}

bool directoryWatch::mountsChanged() const {
    return hub && hub->mountChanges() != tree->mountChangesSeen;
}

mountShift directoryWatch::followMounts() {
    return hub ? hub->followMounts(*tree) : mountShift();
}

bool directoryWatch::acceptsRequests() const {
    if (!tree || tree->broken) {
        return false;
    }
    std::shared_ptr<changeHub> shared = hub ? hub : changeHub::acquire();
    if (!shared) {
        return false;
    }
    std::lock_guard<std::mutex> guard(shared->lock);
    return shared->accepts(tree->root);
}

bool directoryWatch::request(std::vector<char>& buffer, std::size_t length) {
    if (!tree || tree->broken) {
        return false;
    }
    if (!hub) {
        // The tree is watched from the first request on, as the system records changes only
        // once somebody asks for them.
        std::shared_ptr<changeHub> shared = changeHub::acquire();
        if (!shared) {
            tree->broken = true;
            return false;
        }
        std::lock_guard<std::mutex> guard(shared->lock);
        tree->capacity = length;
        if (!shared->start(*tree)) {
            tree->broken = true;
            return false;
        }
        hub = shared;
    }
    std::lock_guard<std::mutex> guard(hub->lock);
    if (tree->broken || tree->pending) {
        return false;
    }
    tree->pending = true;
    tree->buffer = &buffer;
    tree->capacity = length;
    hub->deliver(*tree);
    return true;
}

changeWait directoryWatch::wait(int timeout, std::size_t& bytes, bool inPhase) {
    bytes = 0;
    const waitDeadline deadline =
        inPhase ? deadlineInPhase(timeout, phase) : deadlineAfter(timeout);
    if (!hub) {
        // A watch that can never complete.
        sleepUntil(deadline);
        return changeWait::timedOut;
    }
    // Idle watches sleep on their own signal: the hub's lock is taken only for a completion.
    if (!tree->completed.wait(deadline)) {
        return changeWait::timedOut;
    }
    std::lock_guard<std::mutex> guard(hub->lock);
    changeCompletion completion = tree->completions.front();
    tree->completions.erase(tree->completions.begin());
    bytes = completion.bytes;
    return completion.result;
}

void directoryWatch::cancel() {
    if (!hub) {
        return;
    }
    // The hub writes into a request's buffer only under its lock, so once the request is
    // withdrawn under that lock nothing can write there any more.
    std::lock_guard<std::mutex> guard(hub->lock);
    tree->pending = false;
    tree->buffer = nullptr;
    // A completion not yet taken belongs to the request given up.
    tree->completions.clear();
    tree->completed.drain();
}
