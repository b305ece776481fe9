#include "platform/directoryWatch.h"

#include "platform/changeHub.h"

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// A wait on a watch that can never complete.
changeWait sleepThrough(int timeout) {
    if (timeout < 0) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
    return changeWait::timedOut;
}

} // namespace

directoryWatch::directoryWatch() = default;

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

bool directoryWatch::request(char* buffer, std::size_t length) {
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
    tree->buffer = buffer;
    tree->capacity = length;
    hub->deliver(*tree);
    return true;
}

changeWait directoryWatch::wait(int timeout, std::size_t& bytes) {
    bytes = 0;
    if (!hub) {
        return sleepThrough(timeout);
    }
    std::unique_lock<std::mutex> guard(hub->lock);
    auto ended = [this] { return !tree->completions.empty(); };
    if (timeout < 0) {
        tree->ended.wait(guard, ended);
    } else if (!tree->ended.wait_for(guard, std::chrono::milliseconds(timeout), ended)) {
        return changeWait::timedOut;
    }
    changeCompletion completion = tree->completions.front();
    tree->completions.pop_front();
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
}
