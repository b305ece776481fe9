// The test program's application object is the editor program's own, so that its runs and its
// action handler are the program's. Its OnInit is not called: tests call OnRun.

#include "configurator/qvServiceConfiguratorApp.h"

wxIMPLEMENT_APP_NO_MAIN(qvServiceConfiguratorApp);
