#include "wizard/qvConfigWizardApp.h"

#include "service/configdir/configurationDirectory.h"
#include "wizard/actionPage.h"
#include "wizard/qvConfigWizard.h"
#include "wizard/saverPage.h"
#include "xmlconfig/xmlSchemaIndex.h"

#include <wx/xml/xml.h>

wxBEGIN_EVENT_TABLE(qvConfigWizardApp, qvGuiApp)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, qvConfigWizardApp::onPageChanging)
wxEND_EVENT_TABLE()

bool qvConfigWizardApp::OnInit() {
    // Said before the user fills in a page: without the schema nothing could be saved, and a
    // schema that does not describe the configuration would have no pass encipher its password.
    wxXmlDocument schema;
    wxString problem = loadProgramSchema(schema);
    const wxXmlNode written(wxXML_ELEMENT_NODE, configurationRoot);
    if (problem.empty() && !schemaDescribesRoot(schema, &written)) {
        problem = "The schema file " + fileInDirectory(getProgramDirectory(), schemaFileName) +
                  " cannot be used: it does not describe the configuration's root element \"" +
                  configurationRoot + "\".";
    }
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
