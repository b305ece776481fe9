#pragma once

#include <wx/wizard.h>

// The wizard window: greeting, mail settings, directories, saver (the commit), final page. The
// final page has no way back, so nothing can change once the commit has run. Shown modeless, it
// destroys itself on Finish, Cancel or its close box.
class qvConfigWizard : public wxWizard {
public:
    qvConfigWizard();

    wxWizardPage* getFirstPage() const { return firstPage; }

private:
    void onPageChanged(wxWizardEvent& event);

    wxWizardPageSimple* firstPage;
};
