#pragma once

#include <string>

class wxDirDialog;

// The toolkit's directory dialog takes and gives its path as text decoded strictly as UTF-8: a
// folder named by other bytes cannot be its initial folder, and when chosen comes back as an empty
// path. The GTK file chooser under it works on the bytes themselves, so these go through it.

// Selects the folder at `path` in the dialog, before it is shown.
void selectFolderBytes(wxDirDialog& dialog, const std::string& path);

// The path of the folder chosen in a dialog that ended with OK.
std::string chosenFolderBytes(wxDirDialog& dialog);
