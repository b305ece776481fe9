#pragma once

#include "xmlconfig/xmlConfiguration.h"
#include "xmlconfig/xmlFileSave.h"

#include <string>
#include <wx/string.h>

// The two files an editing session works on: the schema that describes the dialog and qv.xml.

// Loads the configuration document beside the schema that was loaded from schemaPath (the
// transform is left as it is). The empty text when it can be edited; otherwise what to tell the
// user: which file, and why it cannot be used. A configuration whose root element the schema does
// not describe cannot be edited.
wxString loadForEditing(xmlConfiguration& configuration, const wxString& schemaPath,
                        const wxString& configPath);

// Why this process could not save the file at the path: the empty text when it could. A file is
// saved by writing a new one into its folder and renaming it there, so the folder decides: for a
// link, the folder of the file the links lead to.
std::string whyNotSaveable(const std::string& path);

// Saves the edited configuration after the onstore pass, which runs on a copy: should the save
// fail, the user goes on editing the values as they were shown (a password enciphered in place
// would be shown enciphered and enciphered again by the next save).
fileSaveResult storeConfiguration(const xmlConfiguration& edited, const std::string& path);
