// The entry point of qv_configuration_wizard. It lives outside the wizard's library so that the
// wizard's tests, which bring their own main, can register the same application class.

#include "wizard/qvConfigWizardApp.h"
#include "wizard/startup/guiEntry.h"

QV_IMPLEMENT_GUI_PROGRAM(qvConfigWizardApp)
