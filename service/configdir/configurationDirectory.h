#pragma once

#include <wx/string.h>

// The folder that holds qv.xml: the machine's application-data folder joined with the product
// folder, absolute, without a trailing separator. Neither checked nor created.
wxString getConfigurationDirectory();
