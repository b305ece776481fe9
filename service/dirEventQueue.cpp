#include "service/dirEventQueue.h"

#include <utility>

dirEventQueue::dirEventQueue(int capacity)
    : freeSlots(capacity, capacity), items(0, capacity), closed(false) {}

bool dirEventQueue::push(const dirEvent& event) {
    {
        wxCriticalSectionLocker locker(lock);
        if (closed) {
            return false;
        }
    }
    freeSlots.Wait();
    {
        wxCriticalSectionLocker locker(lock);
        if (closed) {
            // Woken by close: pass the wake-up on to the next waiting producer.
            freeSlots.Post();
            return false;
        }
        events.push_back(event);
    }
    items.Post();
    return true;
}

bool dirEventQueue::pop(int timeout, dirEvent& event) {
    const wxSemaError got = timeout < 0 ? items.Wait() : items.WaitTimeout(timeout);
    if (got != wxSEMA_NO_ERROR) {
        return false;
    }
    {
        wxCriticalSectionLocker locker(lock);
        event = std::move(events.front());
        events.pop_front();
    }
    freeSlots.Post();
    return true;
}

void dirEventQueue::close() {
    {
        wxCriticalSectionLocker locker(lock);
        closed = true;
    }
    // Wakes one producer waiting for a place, which wakes the next; with none waiting the post is
    // simply not needed.
    freeSlots.Post();
}
