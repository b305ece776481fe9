#include "service/dirMonitorPollHelper.h"

#include "platform/debugOutput.h"
#include "service/dirEventQueue.h"
#include "service/pollPacer.h"
#include "xmlconfig/xmlElement.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>
#include <wx/log.h>

dirMonitorPollHelper::dirMonitorPollHelper(threadGroup* group, const std::string& path,
                                           dirEventQueue* q, bool initial, pollPacer* p)
    : controllableThread(group), queue(q), pacer(p), initialListing(initial) {
    const wxString widePath = toWide(path);
    isDirectory = wxFileName::DirExists(widePath);
    fileName = isDirectory ? wxFileName::DirName(widePath) : wxFileName(widePath);
    fileName.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    lastWrite = readLastWrite();
    if (isDirectory) {
        if (initialListing) {
            list();
        } else {
            relist();
        }
    }
    start();
}

wxDirTraverseResult dirMonitorPollHelper::OnFile(const wxString& filename) {
    (initialListing ? known : found).insert(filename);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult dirMonitorPollHelper::OnDir(const wxString& dirname) {
    if (initialListing) {
        known.insert(dirname);
        startPollHelper(getGroup(), toNarrow(dirname), queue, true, pacer);
    } else {
        found.insert(dirname);
    }
    // Never descend: each sub-directory is listed by its own helper.
    return wxDIR_IGNORE;
}

wxThread::ExitCode dirMonitorPollHelper::Entry() {
    if (!alive(lastWrite)) {
        return nullptr;
    }
    while (!checkControl()) {
        const wxDateTime lastWriteNow = readLastWrite();
        if (!alive(lastWriteNow)) {
            break; // a vanished sub-directory is reported by its parent, not by its own helper
        }
        if (isDirectory) {
            if (!relist()) {
                break;
            }
        } else if (lastWriteNow != lastWrite) {
            dirEvent changed;
            changed.type = dirEvent::fileChanged;
            changed.path = fileName.GetFullPath();
            if (!queue->push(changed)) {
                break;
            }
            lastWrite = lastWriteNow;
        }
        pacer->betweenRounds();
    }
    return nullptr;
}

bool dirMonitorPollHelper::alive(const wxDateTime& lastWriteNow) const {
    return (isDirectory && fileName.DirExists()) || lastWriteNow.IsValid();
}

// To the second, as the file system's listing gives it; invalid when the path cannot be found.
wxDateTime dirMonitorPollHelper::readLastWrite() const {
    const wxString path = isDirectory ? fileName.GetPath() : fileName.GetFullPath();
    struct stat status;
    if (stat(path.fn_str(), &status) != 0) {
        return wxDateTime();
    }
    return wxDateTime(status.st_mtime);
}

// A directory that cannot be opened yields no names.
void dirMonitorPollHelper::list() {
    wxLogNull quiet;
    wxDir dir(fileName.GetFullPath());
    if (dir.IsOpened()) {
        dir.Traverse(*this, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    }
}

// Reports what appeared and vanished since the last listing; a directory that cannot be listed
// counts as empty. False once the queue is closed: the monitor is going away.
bool dirMonitorPollHelper::relist() {
    initialListing = false;
    list();
    std::vector<wxString> appeared;
    std::vector<wxString> vanished;
    std::set_difference(found.begin(), found.end(), known.begin(), known.end(),
                        std::back_inserter(appeared));
    std::set_difference(known.begin(), known.end(), found.begin(), found.end(),
                        std::back_inserter(vanished));
    known.swap(found);
    found.clear();

    dirEvent event;
    event.type = dirEvent::appeared;
    for (const wxString& name : appeared) {
        event.path = name;
        if (!queue->push(event)) {
            return false;
        }
        if (wxFileName::DirExists(name)) {
            startPollHelper(getGroup(), toNarrow(name), queue, false, pacer);
        }
    }
    event.type = dirEvent::vanished;
    for (const wxString& name : vanished) {
        event.path = name;
        if (!queue->push(event)) {
            return false;
        }
    }
    return true;
}

void startPollHelper(threadGroup* group, const std::string& path, dirEventQueue* queue,
                     bool initialListing, pollPacer* pacer) {
    try {
        new dirMonitorPollHelper(group, path, queue, initialListing, pacer);
    } catch (const std::runtime_error&) {
        outputDebugString("Could not start the polling thread for " + path + ".");
    }
}
