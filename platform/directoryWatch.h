#pragma once

#include "platform/changeClock.h"
#include "platform/changeRecords.h"
#include "platform/waitDeadline.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class changeHub;
struct watchedTree;

// How a wait for a request ended.
enum class changeWait {
    // The request completed; its byte count says how much of the buffer holds records, and zero
    // means that changes were lost (they did not fit into the buffer).
    completed,
    // The request ended without records because the watched directory is gone (deleted or renamed
    // away); the watch stays deaf from then on.
    failed,
    // Nothing ended within the timeout.
    timedOut,
};

// What a change of the mount table did to a watched tree.
struct mountShift {
    // The root's path names another directory than the one watched: a file system was mounted
    // over it or over a folder above it, or taken away. The watch must be opened again.
    bool rootMoved = false;
    // Folders below the root (relative to it) whose paths name other directories now; they are
    // watched again, with everything below them. None of them lies below another.
    std::vector<std::string> folders;
    // The last moment the old directories were known to be the ones shown: what the new ones
    // hold arrived when it changed at or after this.
    changeInstant lastLook = 0;
};

// A directory opened for change requests: the whole tree below it is watched from the first
// request on. One request at a time is pending; it completes with the changes as records in the
// caller's buffer. Changes that occur while no request is pending are kept for the next one in a
// buffer of the same length; when they do not fit, the next request completes with zero bytes.
// Used by one thread; every watch of the process shares one kernel notification instance.
class directoryWatch {
public:
    directoryWatch();
    // Cancels a pending request and closes.
    ~directoryWatch();
    directoryWatch(const directoryWatch&) = delete;
    directoryWatch& operator=(const directoryWatch&) = delete;

    // Opens a directory that can be listed; false otherwise. Closes a directory opened before.
    bool open(const std::string& directory);
    // Whether a request on the open directory would be accepted. Cheaper than a trial request,
    // which watches the whole tree.
    bool acceptsRequests() const;
    bool isOpen() const;
    // Cancels a pending request and stops watching.
    void close();
    // Whether the process's mount table has changed since the tree's directories were last
    // compared with it. One atomic read, no system call.
    bool mountsChanged() const;
    // Compares every directory of the watched tree with what its path names now (its device and
    // inode): each folder of the tree that names another directory is watched again, with
    // everything below it; a root that names another is left to the caller.
    mountShift followMounts();

    // Asks for the next changes, at most length bytes of them, into buffer, which a completion
    // with records first sizes to length: a watch that sees no change holds no buffer. The buffer
    // belongs to the request until the request completes or is cancelled: it must stay valid, and
    // the caller must neither change nor read it (not even its size) meanwhile, as another thread
    // may size and fill it. False when refused: nothing open, a request already pending, the
    // directory gone, or the system cannot watch it.
    bool request(std::vector<char>& buffer, std::size_t length);
    // Waits at most timeout milliseconds (negative: without limit) for a request to end; bytes
    // receives the byte count of a completion. In phase, the wait ends at the last moment of this
    // watch's own phase of the second within the timeout, when there is one (see deadlineInPhase).
    changeWait wait(int timeout, std::size_t& bytes, bool inPhase = false);
    // Cancels the pending request: it never completes (a completion not yet waited for is
    // dropped), and once this returns nothing writes into its buffer any more.
    void cancel();

private:
    // Where in the second this watch's waits in phase end, apart from the other watches'.
    const wakePhase phase;
    std::shared_ptr<changeHub> hub;
    std::unique_ptr<watchedTree> tree;
};
