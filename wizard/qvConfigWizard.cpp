#include "wizard/qvConfigWizard.h"

#include "wizard/directoriesPage.h"
#include "wizard/mailConfigPage.h"
#include "wizard/pageLayout.h"
#include "wizard/saverPage.h"
#include "wizard/startup/programIcon.h"
#include "wizard/textPages.h"

#include <initializer_list>
#include <wx/sizer.h>

qvConfigWizard::qvConfigWizard()
    : wxWizard(nullptr, wxID_ANY, "OVN Quorvel configuration", wizardBitmap(), wxDefaultPosition,
               wxDEFAULT_DIALOG_STYLE) {
    SetIcons(programIcons());
    auto* greeting = new greetingPage(this);
    auto* mailSettings = new mailConfigPage(this);
    auto* directories = new directoriesPage(this);
    auto* saver = new saverPage(this, mailSettings, directories);
    auto* last = new finalPage(this);

    // The wizard takes the size of its largest page.
    for (wxWizardPage* page :
         std::initializer_list<wxWizardPage*>{greeting, mailSettings, directories, saver, last}) {
        GetPageAreaSizer()->Add(page, 0, 0, 0);
    }
    wxWizardPageSimple::Chain(greeting, mailSettings);
    wxWizardPageSimple::Chain(mailSettings, directories);
    wxWizardPageSimple::Chain(directories, saver);
    saver->SetNext(last);
    firstPage = greeting;
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &qvConfigWizard::onPageChanged, this);
}

void qvConfigWizard::onPageChanged(wxWizardEvent& event) {
    // The toolkit only disables Back on the first page of a modal run; a page without a previous
    // one (the greeting, and the final page after the commit) must offer no way back.
    if (wxWindow* back = FindWindow(wxID_BACKWARD)) {
        back->Enable(event.GetPage() && event.GetPage()->GetPrev());
    }
    event.Skip();
}
