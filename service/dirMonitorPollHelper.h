#pragma once

#include "support/controllableThread.h"

#include <set>
#include <string>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filename.h>

class dirEventQueue;
class pollPacer;

// Polls one directory of a watched tree, or the one watched file, on a thread of its own, and
// queues what it finds. A directory is listed without descending: every sub-directory has a
// helper of its own, which the helper of its parent starts. Ends when its path vanishes or when
// its group stops it.
class dirMonitorPollHelper : public controllableThread, public wxDirTraverser {
public:
    // Lists a directory at once, on the calling thread: an initial listing records what is there
    // and starts the helpers of the sub-directories; otherwise everything found is reported as
    // appeared. Then starts the thread.
    dirMonitorPollHelper(threadGroup* group, const std::string& path, dirEventQueue* queue,
                         bool initialListing, pollPacer* pacer);

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

protected:
    ExitCode Entry() override;

private:
    bool alive(const wxDateTime& lastWriteNow) const;
    wxDateTime readLastWrite() const;
    void list();
    bool relist();

    dirEventQueue* const queue;
    pollPacer* const pacer;
    wxFileName fileName;
    wxDateTime lastWrite;
    std::set<wxString> known;
    std::set<wxString> found;
    bool initialListing;
    bool isDirectory;
};

// Starts a helper that nobody keeps a pointer to: it deletes itself when it ends. A helper that
// the system cannot start is written to the debugger output, and its path goes unwatched.
void startPollHelper(threadGroup* group, const std::string& path, dirEventQueue* queue,
                     bool initialListing, pollPacer* pacer);
