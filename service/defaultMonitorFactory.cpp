/*
 * Probes each path once and returns a new monitor: change notification when accepted, polling
 * otherwise.
 */
#include "service/defaultMonitorFactory.h"

#include "service/dirMonitorPoll.h"
#include "service/dirMonitorWin32.h"

defaultMonitorFactory defaultMonitorFactoryInstance;

dirMonitor* defaultMonitorFactory::operator()(std::string path) {
    if (probe(path)) {
        return new dirMonitorWin32;
    }
    return new dirMonitorPoll;
}
