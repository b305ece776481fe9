#pragma once

#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <list>

namespace context {

// Tags the types that run tasks.
class contextTag {};

// A first-in, first-out queue of tasks: any thread posts, one thread runs them.
class localContext : public contextTag, private boost::noncopyable {
public:
    localContext() = default;
    // Drops the tasks still queued without running them.
    ~localContext() = default;

    // Queues the task and returns at once, without waiting for it to run. Any thread.
    void post(boost::function<void()> task);

    // Runs the tasks one at a time in the order they were posted, waiting while there are none.
    // Never returns: only an exception thrown by a task leaves it, and the task is gone then.
    void run();

    // A function that posts to this context; usable while the context exists.
    boost::function<void(boost::function<void()>)> poster();

    // Called by post after every append, with the queue's lock held.
    virtual void notify();

private:
    boost::mutex taskLock;
    boost::condition_variable taskReady;
    std::list<boost::function<void()>> tasks;
};

} // namespace context
