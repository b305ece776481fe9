#pragma once

#include "service/dirMonitor.h"
#include "service/faultMonitor.h"

#include <memory>
#include <wx/datetime.h>

// What a unit knows of its directory when a reload stops it, for the unit of the reloaded
// configuration that takes its place: the silence interval runs on, an open fault gets its
// recovery notice and keeps the rhythm of its repeats, and what arrives meanwhile is reported.
struct unitState {
    // Where silence is counted from; invalid when the unit did not count silence.
    wxDateTime lastAudio;
    wxDateTime lastCheck;
    // Audio that arrived after the unit was told to stop, not yet reported; invalid when none.
    wxDateTime audioWhileStopping;
    faultMonitor::state silence;
    faultMonitor::state writability;
    // Still watching, so that nothing that arrives in between is missed; it reports to nobody
    // until it is retargeted.
    std::unique_ptr<dirMonitor> monitor;
};
