#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// The largest size a dialog may take on the display the window is on (the first display before
// it has one): the display's work area, which leaves out panels and docks, less room for the frame
// a window manager adds, which the toolkit may not know before the dialog is first shown.
wxSize roomOnScreen(wxWindow* window);
