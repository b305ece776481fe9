#pragma once

#include "wizard/startup/qvGuiApp.h"
#include "xmlconfig/editor/actionData.h"

// The editor program's application object. It has no main window: its run is one editing
// session in the editor dialog over qv.xml, which it saves and makes the service reload when the
// user leaves the dialog with OK.
class qvServiceConfiguratorApp : public qvGuiApp {
public:
    qvServiceConfiguratorApp();

    // Loads the schema next to the program and qv.xml, lets the user edit the configuration and,
    // on OK, saves it and starts the service's reload. Returns the exit code: 0 after OK or
    // Cancel, 1 when a file could not be loaded (the user has been told which and why).
    int OnRun() override;

    // The editor dialog's action buttons: "test_email" sends the test e-mail to every recipient
    // of the element with its mail settings as they stand; any other name does nothing.
    null onAction(actionData data);

    // What the editor dialog calls for every action button.
    clMethod<qvServiceConfiguratorApp, null, actionData> actionHandler;
};

wxDECLARE_APP(qvServiceConfiguratorApp);
