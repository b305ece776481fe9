#pragma once

#include "service/dirMonitor.h"
#include "support/threadGroup.h"

#include <memory>
#include <string>

class dirEventQueue;
class pollPacer;

// Watches by polling, for paths whose directory refuses change notifications and for paths that
// do not exist yet: one helper thread per directory of the tree (or one for a single file) lists
// it every round and queues what appeared and vanished. The visitor is called only on the thread
// that calls check, one event per call.
class dirMonitorPoll : public dirMonitor {
public:
    // Polls once a second.
    dirMonitorPoll();
    // Paces the rounds of every helper with the given pacer, which must outlive the monitor.
    explicit dirMonitorPoll(pollPacer& pacer);
    // Stops every helper and waits until all have ended.
    ~dirMonitorPoll() override;

    // Lists the whole tree once before it returns; always true. The size is that of an existing
    // regular file, and is left alone otherwise.
    bool watch(const std::string& path, dirUpdateVisitor* visitor, int* size) override;
    // Delivers one queued event, or idle when none comes within the timeout.
    void check(int timeout) override;
    // Helpers go on polling meanwhile: once the queue is full they wait, and lose nothing.
    void retarget(dirUpdateVisitor* visitor) override;

    static constexpr int queueCapacity = 16;

private:
    dirUpdateVisitor* visitor;
    std::unique_ptr<dirEventQueue> queue;
    threadGroup helpers;
    std::string path;
    pollPacer* pacer;
};
