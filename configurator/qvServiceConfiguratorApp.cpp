#include "configurator/qvServiceConfiguratorApp.h"

#include "configurator/configurationFiles.h"
#include "configurator/productVersion.h"
#include "service/configdir/configurationDirectory.h"
#include "support/varSubst.h"
#include "wizard/startup/serviceReload.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"
#include "xmlconfig/xmlElement.h"

#include <map>
#include <wx/msgdlg.h>

qvServiceConfiguratorApp::qvServiceConfiguratorApp()
    : actionHandler(this, &qvServiceConfiguratorApp::onAction) {}

int qvServiceConfiguratorApp::OnRun() {
    const wxString programDirectory = getProgramDirectory();
    const std::string configPath = toNarrow(configurationFilePath());
    xmlConfiguration configuration;
    configuration.transform = passwordTransformer;
    // The schema first: it is the program's own file, and the dialog is built from it.
    wxString problem = loadProgramSchema(configuration.schema);
    if (problem.empty()) {
        problem = loadForEditing(configuration, fileInDirectory(programDirectory, schemaFileName),
                                 toWide(configPath));
    }
    if (!problem.empty()) {
        showErrorBox(problem);
        return 1;
    }
    // Said before the user spends time on changes that could not be kept.
    std::string unsaveable = whyNotSaveable(configPath);
    if (!unsaveable.empty()) {
        wxMessageBox(toWide("You may not change the configuration file " + configPath + ": " +
                            unsaveable +
                            ".\nYou can look through the configuration and send test e-mails, "
                            "but your changes cannot be saved. To change it, start the editor as "
                            "a user who may write in that folder."),
                     "Warning", wxOK | wxCENTRE | wxICON_WARNING, nullptr);
    }
    configuration.applyOnLoad();

    std::map<std::string, std::string> variables = {{"VERSION", readProductVersion()}};
    varSubstitutionMap hostVariables(&variables);
    // A save that fails brings the user back to the edits, which are not lost: OK tries again,
    // Cancel gives them up. The editor comes back where the user left it.
    wxRect placement;
    while (editXmlConfiguration(&configuration.schema, &configuration.config, &actionHandler,
                                &hostVariables, &placement)) {
        fileSaveResult saved = storeConfiguration(configuration, configPath);
        if (saved.saved) {
            startServiceReload(programDirectory);
            break;
        }
        showErrorBox(toWide("The configuration could not be saved to " + configPath + ": " +
                            saved.reason +
                            ".\nThe file is as it was. Your changes are shown again in the editor: "
                            "save them with OK there, or give them up with Cancel."));
    }
    return 0;
}
