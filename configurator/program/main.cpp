// The entry point of qv_service_configurator. It lives outside the editor program's library so
// that its tests, which bring their own main, can register the same application class.

#include "configurator/qvServiceConfiguratorApp.h"
#include "wizard/startup/guiEntry.h"

QV_IMPLEMENT_GUI_PROGRAM(qvServiceConfiguratorApp)
