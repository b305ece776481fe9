#pragma once

#include "mail/mailErrorLogger.h"

#include <string>
#include <wx/app.h>

class wxXmlDocument;

// The application object that both graphical programs derive theirs from. It starts the toolkit
// without letting it speak, shows every mail delivery failure to the user, and knows the folder
// of the program file (where the schema file and sc lie).
class qvGuiApp : public wxApp, public mailErrorLogger {
public:
    qvGuiApp();

    // The toolkit's own initialisation, with its logging switched off meanwhile (on this thread
    // only when it is not the main thread). Logging is as before when it returns.
    bool Initialize(int& argc, wxChar** argv) override;

    // Shows the text, decoded as UTF-8, in a modal "Mail error" box with only an OK button;
    // returns when the user has confirmed it. A text that is not valid UTF-8 gives an empty box.
    // Call it on the GUI thread.
    void log(const std::string& message) override;

    // The folder of the program file itself, with every link resolved, whatever the program was
    // started as (through a link, or by a bare name found through PATH): never the current
    // folder. Empty when the program's own path cannot be read.
    wxString getProgramDirectory() const;

    // Tests run the programs' code inside a test program that lies elsewhere: they name the
    // folder that stands in for the program's.
    void setProgramDirectory(const wxString& directory);

    // Loads the schema file from the program's folder. The empty text when it loaded; otherwise
    // what to tell the user: which file, and why it cannot be used.
    wxString loadProgramSchema(wxXmlDocument& schema) const;

private:
    wxString programDirectory;
};

// The folder of the running program file, as getProgramDirectory gives it.
wxString programFileDirectory();

// Why the folder of the program file at that path is unknown, as a box tells it: a path that is
// not UTF-8 cannot be named as text (this is what an empty folder from programFileDirectory
// means in a UTF-8 locale).
wxString whyNoProgramDirectory(const std::string& programFile);

// A file of that name in the directory, as an absolute path; empty for an empty directory, so
// that nothing is ever looked up in the current folder or through the search path.
wxString fileInDirectory(const wxString& directory, const wxString& name);

// The "Error" box in which a graphical program says what stops it: modal, centred, only OK.
void showErrorBox(const wxString& message);
