/*
 * post appends under the lock and wakes the thread in run. That thread takes the oldest task and
 * runs it after releasing the lock, so a task may post further tasks.
 */
#include "service/localContext.h"

#include <boost/bind/bind.hpp>

namespace context {

void localContext::post(boost::function<void()> task) {
    boost::mutex::scoped_lock lock(taskLock);
    // The task is swapped into the queued slot.
    tasks.push_back(boost::function<void()>());
    tasks.back().swap(task);
    taskReady.notify_one();
    notify();
}

void localContext::run() {
    for (;;) {
        boost::function<void()> task;
        {
            boost::mutex::scoped_lock lock(taskLock);
            while (tasks.empty()) {
                taskReady.wait(lock);
            }
            task.swap(tasks.front());
            tasks.pop_front();
        }
        task();
    }
}

boost::function<void(boost::function<void()>)> localContext::poster() {
    return boost::bind(&localContext::post, this, boost::placeholders::_1);
}

void localContext::notify() {}

} // namespace context
