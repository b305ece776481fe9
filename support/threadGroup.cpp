#include "support/threadGroup.h"

#include "support/controllableThread.h"

threadGroup::threadGroup() : stopping(0), ending(0) {}

threadGroup::~threadGroup() {
    stopAll();
}

void threadGroup::add(controllableThread* thread) {
    std::lock_guard<std::mutex> guard(lock);
    // A member may start a sibling after the stops were sent; it must not outlive the stop.
    // Its command slot is free, so this does not wait.
    if (threads.insert(thread).second && stopping > 0) {
        thread->stop();
    }
}

void threadGroup::remove(controllableThread* thread, bool threadGoesOn) {
    std::lock_guard<std::mutex> guard(lock);
    threads.erase(thread);
    if (threadGoesOn) {
        ++ending;
    }
    if (threads.empty()) {
        emptied.notify_all();
    }
}

void threadGroup::threadEnded() {
    std::lock_guard<std::mutex> guard(lock);
    if (--ending == 0 && threads.empty()) {
        emptied.notify_all();
    }
}

void threadGroup::pauseAll() {
    std::lock_guard<std::mutex> guard(lock);
    for (controllableThread* thread : threads) {
        thread->pause();
    }
}

void threadGroup::resumeAll() {
    std::lock_guard<std::mutex> guard(lock);
    for (controllableThread* thread : threads) {
        thread->resume();
    }
}

void threadGroup::stopAll() {
    std::unique_lock<std::mutex> guard(lock);
    ++stopping;
    for (controllableThread* thread : threads) {
        thread->stop();
    }
    // The wait lets go of the lock, which the ending members need to leave.
    emptied.wait(guard, [this] { return threads.empty() && ending == 0; });
    --stopping;
}

bool threadGroup::stopUnderWay() {
    std::lock_guard<std::mutex> guard(lock);
    return stopping > 0;
}
