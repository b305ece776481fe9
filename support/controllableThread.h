#pragma once

#include <atomic>
#include <chrono>
#include <wx/thread.h>

class threadGroup;

enum threadCommand : int { commandPause = 0, commandContinue = 1, commandStop = 2 };

// A detached worker thread that a controller pauses, continues and stops. It is a member of its
// group from the end of this constructor until its body has ended; the object deletes itself then.
// Every derived constructor ends with start(), and its body (threadBody) calls checkControl once a
// round. The body runs under an alternate signal stack, and an exception that leaves it ends the
// process through std::terminate (platform/threadBody.h): the toolkit would end only the thread,
// and its directory would go unwatched in silence.
class controllableThread : public wxThread {
public:
    explicit controllableThread(threadGroup* group);
    ~controllableThread() override;

    // Controller side. Each waits until the thread has consumed the previous command, writes its
    // own and returns without waiting for the thread to act on it.
    void pause();
    void resume();
    void stop();

protected:
    // Thread side, once every round: true tells the body to leave its loop at once. While paused
    // the thread stays in here.
    bool checkControl();

    // Thread side, at any moment: true once a controller began to send the stop command at least
    // `grace` ago, also before the thread has consumed it. Work that may last long (a mail to a
    // server that does not answer) asks it, so that a stop waits for that work no longer than
    // about the grace.
    bool stopRequestedFor(std::chrono::steady_clock::duration grace) const;

    // Thread side: waits at most the time given, less when a command comes, which stays for
    // checkControl. A thread that sleeps between its rounds sleeps here, so that a stop does not
    // wait for the end of its sleep.
    void waitForCommand(std::chrono::milliseconds time);

    threadGroup* getGroup() const { return group; }

    // Creates and runs the thread; the last statement of every derived constructor, since the
    // thread may end and delete the object before this returns. When the system cannot start it,
    // throws std::runtime_error: the object is then destroyed and leaves its group.
    void start(unsigned int stackSize = 0);

    // The thread's work, written by each derived class.
    virtual ExitCode threadBody() = 0;

    void OnExit() override;

private:
    ExitCode Entry() final;
    void send(int newCommand);
    void leave(bool threadGoesOn);

    threadGroup* const group;
    wxSemaphore acknowledge;
    wxSemaphore commandReady;
    int command;
    // Set once the thread consumes nothing more: controllers then pass it by.
    std::atomic<bool> left;
    // When the first stop was requested, on the steady clock; notRequested before.
    std::atomic<std::chrono::steady_clock::rep> stopRequestedAt;
};
