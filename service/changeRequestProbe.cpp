#include "service/changeRequestProbe.h"

#include "platform/directoryWatch.h"
#include "service/monitoredFileName.h"
#include "xmlconfig/xmlElement.h"

#include <sys/stat.h>
#include <vector>

bool acceptsChangeRequests(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    std::string directory = S_ISDIR(status.st_mode)
                                ? path
                                : toNarrow(monitoredFileName(path).GetPath(wxPATH_GET_VOLUME));
    // The buffer is declared first so that it outlives the trial request.
    std::vector<char> buffer(4096);
    directoryWatch trial;
    trial.open(directory);
    bool accepted = trial.request(buffer.data(), buffer.size());
    trial.cancel();
    trial.close();
    return accepted;
}
