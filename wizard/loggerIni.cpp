#include "wizard/loggerIni.h"

#include "platform/knownFolders.h"
#include "xmlconfig/xmlElement.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

loggerIni::loggerIni()
    : file(new wxFileConfig(wxString(), wxString(), wxString(), toWide(loggerIniPath()),
                            wxCONFIG_USE_GLOBAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS,
                            wxConvAuto())) {}

loggerIni::~loggerIni() = default;

std::string loggerIni::localPath() {
    file->SetPath("/storage paths");
    return toNarrow(file->Read("LocalPath", wxString()));
}

std::string loggerIni::loggerIniPath() {
    wxFileName path(toWide(systemSettingsFolder()), "logger.ini");
    path.MakeAbsolute();
    return toNarrow(path.GetFullPath());
}
