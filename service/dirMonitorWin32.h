#pragma once

#include "platform/directoryWatch.h"
#include "service/dirMonitor.h"
#include "service/missedArrivals.h"

#include <cstddef>
#include <string>
#include <vector>
#include <wx/filename.h>

// Watches through the system's change notifications: one request is kept pending on the
// watched directory, and every check waits for it to complete. Watches a directory tree
// (reporting added and removed entries) or a single file through its directory (reporting its
// size and changes). Has no threads of its own.
class dirMonitorWin32 : public dirMonitor {
public:
    dirMonitorWin32();
    ~dirMonitorWin32() override;

    bool watch(const std::string& path, dirUpdateVisitor* visitor, int* size) override;
    void check(int timeout) override;
    void retarget(dirUpdateVisitor* visitor) override;

private:
    void closeDirectory();
    void issueRequest();
    // The mount table changed: whatever a path of the tree names now is watched. True when that
    // reported entries that arrived meanwhile.
    bool followMounts();
    // The watched directory was gone and is back: watches it again. True when that reported
    // entries that arrived meanwhile.
    bool watchAgain();
    void reportRecords(std::size_t bytes);
    // Reports what arrived while changes were lost; true if anything did.
    bool reportMissed();
    // In file mode: reports the file's size when it differs from the last one; true if it did.
    bool reportSizeChange();
    std::string watchedFilePath() const;
    std::string watchedDirectoryPath() const;

    dirUpdateVisitor* visitor;
    int directoryMode;
    // Declared before the watch: the pending request writes into it until cancelled. Empty until
    // the first change comes.
    std::vector<char> buffer;
    directoryWatch directory;
    wxFileName fileName;
    int lastSize;
    std::string path;
    // A request is pending, or its completion waits to be taken.
    bool requesting;
    // The last wait ended without a completion.
    bool quiet;
    missedArrivals arrivals;
};
