#pragma once

#include "wizard/actionPage.h"

#include <wx/wizard.h>

// The root element of every configuration the commit writes.
inline constexpr const char* configurationRoot = "qv-config";

class directoriesPage;
class mailConfigPage;
class wxStaticText;

// Where the settings take effect: a test e-mail on request, and on Next the commit, which writes
// a new qv.xml from the two pages before it and tells the running service to reload.
class saverPage : public wxWizardPageSimple, public actionPage {
public:
    saverPage(wxWizard* parent, mailConfigPage* mailSettings, directoriesPage* directories);

    // Sends the test e-mail with one attempt to each address of the destination list (separated
    // by ";"). A failure has shown its "Mail error" box, and then the page shows its failure
    // notice; with several addresses a box tells which of them the server took.
    void onTestEmail(wxCommandEvent& event);

    // The commit. Without a passed test the user is asked first, and so when the configuration
    // would watch no folder. Nothing is written, and the wizard stays here, when the schema file
    // cannot be read or has no pass encipher the password (it would be stored in plain text), or
    // the file cannot be saved; an "Error" box says why.
    bool action() override;

    mailConfigPage* mailPage;
    directoriesPage* dirsPage;
    wxStaticText* failureNotice;
    bool testPassed;

private:
    wxDECLARE_EVENT_TABLE();
};
