#include "service/changeRequestProbe.h"

#include "platform/directoryWatch.h"
#include "service/monitoredFileName.h"
#include "xmlconfig/xmlElement.h"

#include <sys/stat.h>

bool acceptsChangeRequests(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    std::string directory = S_ISDIR(status.st_mode)
                                ? path
                                : toNarrow(monitoredFileName(path).GetPath(wxPATH_GET_VOLUME));
    // Asked without a trial request: that would watch the whole tree only to give it back, just
    // before the monitor watches it again.
    directoryWatch trial;
    return trial.open(directory) && trial.acceptsRequests();
}
