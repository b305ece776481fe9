#pragma once

#include <wx/string.h>

// Starts `sc control Quorvel paramchange` with the sc in the program directory, asynchronously
// and with this program's environment (so that QV_ROOT reaches it). Neither waited for nor
// checked: a service that is not running simply does not reload. Nothing is started when the
// directory is unknown (empty).
void startServiceReload(const wxString& programDirectory);
