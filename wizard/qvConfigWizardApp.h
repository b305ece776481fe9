#pragma once

#include "wizard/startup/qvGuiApp.h"

class wxWizardEvent;

// The wizard program's application object: it opens the wizard, modeless, and runs each page's
// action on a forward move away from it.
class qvConfigWizardApp : public qvGuiApp {
public:
    // Opens the wizard on its first page once the schema file beside the program has loaded and
    // describes the configuration the wizard writes; when it cannot, an "Error" box names the
    // file and the reason and no wizard opens. Arguments are not parsed: all of them are ignored.
    bool OnInit() override;

    // The toolkit's event loop while the wizard is open; 1 when it never opened.
    int OnRun() override;

    // The wizard's page-changing event reaches the application: a forward move away from an
    // actionPage happens only when its action agrees. Backward moves are never checked.
    void onPageChanging(wxWizardEvent& event);

private:
    bool opened = false;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(qvConfigWizardApp);
