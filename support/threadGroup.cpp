#include "support/threadGroup.h"

#include "support/controllableThread.h"

threadGroup::threadGroup() : lock(new wxCriticalSection), emptied(0, 0), stopping(0), ending(0) {}

threadGroup::~threadGroup() {
    stopAll();
}

void threadGroup::add(controllableThread* thread) {
    wxCriticalSectionLocker locker(*lock);
    // A member may start a sibling after the stops were sent; it must not outlive the stop.
    // Its command slot is free, so this does not wait.
    if (threads.insert(thread).second && stopping > 0) {
        thread->stop();
    }
}

void threadGroup::remove(controllableThread* thread, bool threadGoesOn) {
    wxCriticalSectionLocker locker(*lock);
    threads.erase(thread);
    if (threadGoesOn) {
        ++ending;
    }
    if (threads.empty()) {
        emptied.Post();
    }
}

void threadGroup::threadEnded() {
    wxCriticalSectionLocker locker(*lock);
    if (--ending == 0 && threads.empty()) {
        emptied.Post();
    }
}

void threadGroup::pauseAll() {
    wxCriticalSectionLocker locker(*lock);
    for (controllableThread* thread : threads) {
        thread->pause();
    }
}

void threadGroup::resumeAll() {
    wxCriticalSectionLocker locker(*lock);
    for (controllableThread* thread : threads) {
        thread->resume();
    }
}

void threadGroup::stopAll() {
    {
        wxCriticalSectionLocker locker(*lock);
        if (stopping++ == 0) {
            // Signals of emptyings that nobody waited for (members that ended on their own) must
            // not end this wait early.
            while (emptied.TryWait() == wxSEMA_NO_ERROR) {
            }
        }
        for (controllableThread* thread : threads) {
            thread->stop();
        }
    }
    // Never wait while holding the lock: the ending members need it to leave. A wake-up for a
    // signal that no longer holds is checked again.
    for (;;) {
        {
            wxCriticalSectionLocker locker(*lock);
            if (threads.empty() && ending == 0) {
                // Another stopAll may wait for the same emptying: pass the signal on.
                if (--stopping > 0) {
                    emptied.Post();
                }
                return;
            }
        }
        emptied.Wait();
    }
}
