/*
 * Puts the configuration folder under the machine's application-data folder, converted from narrow
 * text, with the product folder appended; qv.xml sits in that folder.
 */
#include "service/configdir/configurationDirectory.h"

#include "platform/knownFolders.h"

#include <wx/filename.h>

wxString getConfigurationDirectory() {
    wxFileName folder = wxFileName::DirName(wxString(commonAppDataFolder().c_str(), wxConvLibc));
    folder.AppendDir(productFolderName);
    return folder.GetPath();
}

wxString configurationFilePath() {
    return wxFileName(getConfigurationDirectory(), "qv.xml").GetFullPath();
}
