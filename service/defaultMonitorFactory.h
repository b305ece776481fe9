#pragma once

#include "service/changeRequestProbe.h"
#include "service/dirMonitor.h"
#include "support/closure.h"

#include <string>

// Chooses the monitor for a path, probing it once: change notification when its directory
// accepts change requests, polling otherwise. Keeps no state, so several unit threads may call
// it at the same time.
class defaultMonitorFactory : public closure<dirMonitor*, std::string> {
public:
    typedef bool (*probeFunction)(const std::string& path);

    // The probe can be replaced, so that a refusing file system need not be at hand in tests.
    constexpr explicit defaultMonitorFactory(probeFunction probe = acceptsChangeRequests)
        : probe(probe) {}

    // A new monitor, not yet watching, owned by the caller.
    dirMonitor* operator()(std::string path) override;

private:
    probeFunction probe;
};

extern defaultMonitorFactory defaultMonitorFactoryInstance;
