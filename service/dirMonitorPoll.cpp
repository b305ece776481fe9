/*
 * Connects the polling helper threads to the visitor. Watch starts the helpers, which list the
 * tree and fill a bounded queue, and each check takes one event from that queue on the caller's
 * thread. Every helper shares the queue, so it is closed before the helpers are stopped.
 */
#include "service/dirMonitorPoll.h"

#include "service/dirEventQueue.h"
#include "service/dirMonitorPollHelper.h"
#include "service/pollPacer.h"
#include "xmlconfig/xmlElement.h"

#include <wx/filename.h>

dirMonitorPoll::dirMonitorPoll() : dirMonitorPoll(secondPollPacer()) {}

dirMonitorPoll::dirMonitorPoll(pollPacer& p)
    : visitor(nullptr), queue(new dirEventQueue(queueCapacity)), pacer(&p) {}

dirMonitorPoll::~dirMonitorPoll() {
    // Closing first releases helpers that wait for room in a full queue, so that they can see
    // their stop.
    queue->close();
    helpers.stopAll();
    // The queue is released only after stopAll, because helpers hold its pointer until they end.
    queue.reset();
}

bool dirMonitorPoll::watch(const std::string& watchedPath, dirUpdateVisitor* v, int* size) {
    visitor = v;
    path = watchedPath;
    const wxString widePath = toWide(path);
    if (size != nullptr && wxFileName::FileExists(widePath)) {
        *size = static_cast<int>(wxFileName::GetSize(widePath).GetLo());
    }
    startPollHelpers(&helpers, path, queue.get(), pacer, dirMonitorPollHelper::nothingArrived,
                     true);
    return true;
}

void dirMonitorPoll::retarget(dirUpdateVisitor* v) {
    visitor = v;
}

void dirMonitorPoll::check(int timeout) {
    dirEvent event;
    if (!queue->pop(timeout, event)) {
        visitor->idle();
        return;
    }
    if (event.type == dirEvent::fileChanged) {
        visitor->changed();
        return;
    }
    // A directory that still exists is named with a trailing separator.
    wxFileName entry = wxFileName::DirExists(event.path) ? wxFileName::DirName(event.path)
                                                         : wxFileName(event.path);
    // The path becomes relative to the watched path; for example, /w/sub/a.au under /w becomes
    // sub/a.au.
    entry.MakeRelativeTo(toWide(path));
    const std::string relative = toNarrow(entry.GetFullPath());
    if (event.type == dirEvent::appeared) {
        visitor->added(relative);
    } else {
        visitor->removed(relative);
    }
}
