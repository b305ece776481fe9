#pragma once

#include <wx/app.h>

// The entry point of a graphical program. The application class is registered with the toolkit
// as its factory during static initialisation; main quiets the toolkit's debugging aids, then
// hands over to the toolkit, which builds the argument list itself. The program's exit code is
// that of the toolkit's event loop.
//
//   QV_IMPLEMENT_GUI_PROGRAM(qvConfigWizardApp)
#define QV_IMPLEMENT_GUI_PROGRAM(appClass)                                                         \
    wxIMPLEMENT_APP_NO_MAIN(appClass);                                                             \
    int main(int argc, char** argv) {                                                              \
        return runGuiProgram(argc, argv);                                                          \
    }

// What a graphical program's main does before the toolkit starts: the narrow-text locale, no
// reports of failed assertions inside the toolkit (the checks still return their failure
// values), and a log level of wxLOG_Info, so that debug and trace messages are dropped.
void prepareGuiProgram();

// prepareGuiProgram, then the toolkit's entry with the program's arguments.
int runGuiProgram(int argc, char** argv);
