#pragma once

#include <atomic>
#include <wx/thread.h>

class threadGroup;

enum threadCommand : int { commandPause = 0, commandContinue = 1, commandStop = 2 };

// A detached worker thread that a controller pauses, continues and stops. It is a member of its
// group from the end of this constructor until its body has ended; the object deletes itself then.
// Every derived constructor ends with start(), and its body calls checkControl once a round.
class controllableThread : public wxThread {
public:
    explicit controllableThread(threadGroup* group);
    ~controllableThread() override;

    // Controller side. Each waits until the thread has consumed the previous command, writes its
    // own and returns without waiting for the thread to act on it.
    void pause();
    void resume();
    void stop();

    // Returns once every member that has left its group has ended as a system thread too (waiting
    // ten seconds at most). The toolkit still runs clean-up on a detached thread after deleting
    // its object, so a process calls this before it tears the toolkit down.
    static void awaitFinishedThreads();

protected:
    // Thread side, once every round: true tells the body to leave its loop at once. While paused
    // the thread stays in here.
    bool checkControl();

    threadGroup* getGroup() const { return group; }

    // Creates and runs the thread; the last statement of every derived constructor, since the
    // thread may end and delete the object before this returns. When the system cannot start it,
    // throws std::runtime_error: the object is then destroyed and leaves its group.
    void start(unsigned int stackSize = 0);

    void OnExit() override;

private:
    void send(int newCommand);
    void leave();

    threadGroup* const group;
    wxSemaphore acknowledge;
    wxSemaphore commandReady;
    int command;
    // Set once the thread consumes nothing more: controllers then pass it by.
    std::atomic<bool> left;
};
