#pragma once

#include "service/entryChanges.h"
#include "support/controllableThread.h"

#include <ctime>
#include <string>
#include <vector>

class dirEventQueue;
class pollPacer;

// An entry that a helper found when it began, in the order it is to be reported.
struct listedEntry {
    std::string name;
    // Changed at or after the instant the helper was given: reported as appeared.
    bool arrived;
    // A directory, or a link to one: it gets a helper of its own.
    bool directory;
};

// What a helper found when it began, in the directory as it names it.
struct directoryListing {
    std::string path;
    std::vector<listedEntry> entries;
};

// Polls one directory of a watched tree, or the one watched file, on a thread of its own, and
// queues what it finds. A directory is listed without descending: every sub-directory has a
// helper of its own, which the helper of its parent starts. Ends when its path vanishes or when
// its group stops it; the helper of the watched directory itself waits instead until a directory
// is there again.
class dirMonitorPollHelper : public controllableThread {
public:
    // What a helper reports of the entries it finds when it begins: those that changed at or after
    // an instant, so nothing (an existing tree), or everything (a sub-directory that appeared).
    static constexpr changeInstant nothingArrived = farFuture;
    static constexpr changeInstant everythingArrived = longAgo;

    // Lists a directory at once, on the calling thread, into found, marking what arrived since
    // the instant; then starts the thread. The caller reports those entries and starts the helpers
    // of the sub-directories (startPollHelpers). The helper of the watched path (root) also waits
    // for a directory that is not there yet.
    dirMonitorPollHelper(threadGroup* group, const std::string& path, dirEventQueue* queue,
                         pollPacer* pacer, changeInstant arrivedSince, bool root,
                         directoryListing& found);

protected:
    ExitCode threadBody() override;

private:
    // One round; false when the thread is to end.
    bool poll();
    // Keeps the names of what is in the directory now, and hands over every entry, marked when it
    // arrived since the instant.
    std::vector<listedEntry> listEntries(changeInstant arrivedSince);
    // Reports what appeared and vanished since the last listing. False once the queue is closed.
    bool relist();
    std::string pathOf(const std::string& name) const;

    dirEventQueue* const queue;
    pollPacer* const pacer;
    // Absolute and normalised; without a trailing separator.
    std::string path;
    bool isDirectory;
    // The helper of the watched directory, or of the watched path while nothing is there.
    bool waitsForDirectory;
    bool waiting;
    // To the second, as the file system's listing gives it; for a watched file.
    std::time_t lastWrite;
    bool lastWriteValid;
    // The names found by the last listing, in the order the system listed them.
    std::vector<std::string> known;
    std::vector<std::string> found;
    // Before the last listing that succeeded: what changed later arrived while nobody looked.
    changeInstant lastListed;
};

// Starts the helper of the path and, depth first, those of every directory below it, queuing what
// arrived there since the instant, each directory before what is in it. Helpers delete themselves
// when they end; nobody keeps a pointer to them. A helper that the system cannot start is written
// to the debugger output, and its directory goes unwatched. False once the queue is closed.
bool startPollHelpers(threadGroup* group, const std::string& path, dirEventQueue* queue,
                      pollPacer* pacer, changeInstant arrivedSince, bool root = false);
