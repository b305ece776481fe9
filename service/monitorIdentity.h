#pragma once

#include <cstddef>
#include <string>
#include <vector>

class wxXmlNode;

// What tells a monitor element from the others of its directory, so that a reload hands each
// unit's state to the monitor it belongs to, wherever a save has put that monitor in the file.
struct monitorIdentity {
    // The directory exactly as configured: another spelling is another monitor.
    std::string dir;
    // A digest of every attribute but the name, and of the children (the restrictions): the same
    // when they are. Only a digest is kept for each unit, as the text would cost a unit a third
    // of a KiB more; two different settings of one directory share a digest once in 2^64.
    std::size_t settings;
    // The editor's label; empty when there is none.
    std::string name;
};

monitorIdentity identifyMonitor(wxXmlNode* monitor);

// For every monitor of the reloaded file, the position in `before` of the monitor whose state it
// takes, or -1 when it starts afresh. `before` lists the monitors that handed over a state, in the
// order of their file. Only monitors of the same directory match: first those whose settings are
// all unchanged, then those of the same name, then the rest in the order of their files. Within
// each step, the first in the new file takes the first in the old one, so identical monitors
// keep their order.
std::vector<int> matchMonitors(const std::vector<monitorIdentity>& before,
                               const std::vector<monitorIdentity>& after);
