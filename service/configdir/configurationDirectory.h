#pragma once

#include <wx/string.h>

// The folder that holds qv.xml: the machine's application-data folder joined with the product
// folder, absolute, without a trailing separator. Neither checked nor created.
wxString getConfigurationDirectory();

// The configuration file, qv.xml in that folder.
wxString configurationFilePath();

// The name of the schema file, which every program reads from its own folder.
inline constexpr const char* schemaFileName = "qv-service-config-schema.xml";
