#include "service/defaultMonitorFactory.h"

#include "service/dirMonitorWin32.h"
#include "service/pollingMonitorMaker.h"

defaultMonitorFactory defaultMonitorFactoryInstance;

dirMonitor* defaultMonitorFactory::operator()(std::string path) {
    if (probe(path)) {
        return new dirMonitorWin32;
    }
    return makePollingMonitor();
}
