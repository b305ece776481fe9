/*
 * Sets the locale, turns off assertion reports and lowers logging before the toolkit's own entry
 * runs.
 */
#include "wizard/startup/guiEntry.h"

#include "platform/narrowLocale.h"

#include <wx/debug.h>
#include <wx/log.h>

void prepareGuiProgram() {
    initNarrowLocale();
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
}

int runGuiProgram(int argc, char** argv) {
    prepareGuiProgram();
    return wxEntry(argc, argv);
}
