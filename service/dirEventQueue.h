#pragma once

#include <deque>
#include <wx/string.h>
#include <wx/thread.h>

// One finding of a polling helper, handed to the watching thread.
struct dirEvent {
    enum { appeared = 0, fileChanged = 1, vanished = 3 };
    int type = appeared;
    wxString path; // full path of the entry or file
};

// A bounded first-in-first-out queue between the polling helpers and the watching thread. A
// producer blocks while it is full; once closed it takes nothing more and releases the producers
// that wait for a place.
class dirEventQueue {
public:
    explicit dirEventQueue(int capacity);
    dirEventQueue(const dirEventQueue&) = delete;
    dirEventQueue& operator=(const dirEventQueue&) = delete;

    // Waits for a free place; false, dropping the event, once the queue is closed.
    bool push(const dirEvent& event);
    // Waits at most timeout milliseconds (negative: without limit) for the oldest event.
    bool pop(int timeout, dirEvent& event);
    void close();

private:
    wxCriticalSection lock; // guards events and closed
    wxSemaphore freeSlots;
    wxSemaphore items;
    std::deque<dirEvent> events;
    bool closed;
};
