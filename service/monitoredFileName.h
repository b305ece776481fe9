#pragma once

#include <string>
#include <wx/filename.h>

// A watched single file's name: normalised (dots, "~", made absolute against the current
// directory) so that its directory and its bare name can be taken from it.
wxFileName monitoredFileName(const std::string& path);
