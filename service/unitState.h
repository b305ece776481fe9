#pragma once

#include "service/dirMonitor.h"
#include "service/faultMonitor.h"
#include "service/mailNotice.h"

#include <boost/function.hpp>
#include <list>
#include <memory>
#include <wx/datetime.h>

// What a unit knows of its directory when a reload stops it, for the unit of the reloaded
// configuration that takes its place: the silence interval runs on, an open fault gets its
// recovery notice and keeps the rhythm of its repeats, and what arrives meanwhile is reported.
struct unitState {
    // A notice still unsent when the state ends was taken over by no unit: it is reported.
    ~unitState() {
        for (const mailNotice& notice : unsentNotices) {
            if (reportNotSent) {
                reportNotSent(notice);
            }
        }
    }

    // Where silence is counted from; invalid when the unit did not count silence.
    wxDateTime lastAudio;
    wxDateTime lastCheck;
    // Audio that arrived after the unit was told to stop, not yet reported; invalid when none.
    wxDateTime audioWhileStopping;
    faultMonitor::state silence;
    faultMonitor::state writability;
    // Notices whose mail the reload cut short, with the recipients they have not reached yet (the
    // one whose transfer was cut first): the unit that takes over sends them before anything else,
    // since its reporters count them as sent.
    std::list<mailNotice> unsentNotices;
    // Set by the unit that handed unsent notices over.
    boost::function<void(const mailNotice&)> reportNotSent;
    // Still watching, so that nothing that arrives in between is missed; it reports to nobody
    // until it is retargeted.
    std::unique_ptr<dirMonitor> monitor;
};
