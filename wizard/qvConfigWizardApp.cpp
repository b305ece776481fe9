#include "wizard/qvConfigWizardApp.h"

#include "wizard/actionPage.h"
#include "wizard/qvConfigWizard.h"

wxBEGIN_EVENT_TABLE(qvConfigWizardApp, qvGuiApp)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, qvConfigWizardApp::onPageChanging)
wxEND_EVENT_TABLE()

bool qvConfigWizardApp::OnInit() {
    auto* wizard = new qvConfigWizard;
    wizard->ShowPage(wizard->getFirstPage(), true);
    wizard->Show();
    return true;
}

void qvConfigWizardApp::onPageChanging(wxWizardEvent& event) {
    if (!event.GetDirection()) {
        return;
    }
    if (auto* page = dynamic_cast<actionPage*>(event.GetPage())) {
        if (!page->action()) {
            event.Veto();
        }
    }
}
