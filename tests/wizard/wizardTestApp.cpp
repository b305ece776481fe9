// The test program's application object is the wizard's own, so that the wizard's page changes
// reach its handler as they do in the program. Its OnInit is not called: tests open wizards.

#include "wizard/qvConfigWizardApp.h"

wxIMPLEMENT_APP_NO_MAIN(qvConfigWizardApp);
