#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

class controllableThread;

// The controllable threads that are stopped together. Members join and leave by themselves; the
// group never owns them (detached threads delete themselves).
class threadGroup {
public:
    threadGroup();
    // Stops every member and waits until all have finished.
    ~threadGroup();
    threadGroup(const threadGroup&) = delete;
    threadGroup& operator=(const threadGroup&) = delete;

    // Called by the members themselves, on joining and on leaving. A member that leaves from its
    // own running thread says so: that thread goes on in the toolkit after the member has left,
    // and stopAll also waits until it reports threadEnded, so that the process never tears the
    // toolkit down under it.
    void add(controllableThread* thread);
    void remove(controllableThread* thread, bool threadGoesOn = false);
    // Called on such a thread when only the system's own thread exit is left.
    void threadEnded();

    void pauseAll();
    void resumeAll();
    // Returns once the group is empty: every member, including one that joins while this runs,
    // has been stopped and has left.
    void stopAll();
    // True while a stopAll waits for the members, which have all been sent their stop.
    bool stopUnderWay();

private:
    // Standard primitives rather than the toolkit's: threadEnded runs while the system thread is
    // already freeing its data, and the toolkit's would make new per-thread data there.
    std::mutex lock;
    // Notified whenever the set of members becomes empty or an ending member has ended.
    std::condition_variable emptied;
    std::set<controllableThread*> threads;
    // How many stopAll calls are under way; a member that joins meanwhile is stopped at once.
    int stopping;
    // Members that have left but whose system thread still runs the toolkit's end of a thread.
    int ending;
};
