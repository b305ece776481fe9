#include "wizard/qvConfigWizardApp.h"

#include "wizard/actionPage.h"
#include "wizard/qvConfigWizard.h"

#include <wx/xml/xml.h>

wxBEGIN_EVENT_TABLE(qvConfigWizardApp, qvGuiApp)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, qvConfigWizardApp::onPageChanging)
wxEND_EVENT_TABLE()

bool qvConfigWizardApp::OnInit() {
    // Said before the user fills in a page: without the schema nothing could be saved.
    wxXmlDocument schema;
    const wxString problem = loadProgramSchema(schema);
    opened = problem.empty();
    if (!opened) {
        showErrorBox(problem);
        return true;
    }
    auto* wizard = new qvConfigWizard;
    wizard->ShowPage(wizard->getFirstPage(), true);
    wizard->Show();
    return true;
}

int qvConfigWizardApp::OnRun() {
    return opened ? qvGuiApp::OnRun() : 1;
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
