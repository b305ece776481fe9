#pragma once

#include "mail/mailErrorLogger.h"

#include <string>
#include <wx/app.h>

// The application object that both graphical programs derive theirs from. It starts the toolkit
// without letting it speak, shows every mail delivery failure to the user, and knows the folder
// the program was started from (where the schema file and sc lie).
class qvGuiApp : public wxApp, public mailErrorLogger {
public:
    // The toolkit's own initialisation, with its logging switched off meanwhile (on this thread
    // only when it is not the main thread). Logging is as before when it returns.
    bool Initialize(int& argc, wxChar** argv) override;

    // Shows the text, decoded as UTF-8, in a modal "Mail error" box with only an OK button;
    // returns when the user has confirmed it. A text that is not valid UTF-8 gives an empty box.
    // Call it on the GUI thread.
    void log(const std::string& message) override;

    // The directory part of argv[0] (see programDirectoryOf): not the executable's own path.
    wxString getProgramDirectory() const;
};

// The directory part of a program's first argument, without a trailing separator ("/" stays);
// empty when it names no directory, as when the program was found through the search path.
wxString programDirectoryOf(const wxString& argument0);

// A file of that name in the directory, as an absolute path: a file in an empty directory is one
// in the current directory, never one looked up through the search path.
wxString fileInDirectory(const wxString& directory, const wxString& name);
