/*
 * Works out the largest size a dialog can take on its display: the display's work area, less the
 * window frame and the title bar.
 */
#include "xmlconfig/editor/screenRoom.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/window.h>

wxSize roomOnScreen(wxWindow* window) {
    int display = wxDisplay::GetFromWindow(window);
    wxSize area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display))
                      .GetClientArea()
                      .GetSize();
    wxSize frame = window->GetSize() - window->GetClientSize();
    // Before the dialog is first shown the measured frame height can be as small as zero, so at
    // least three text lines are kept for the title bar.
    int titleBar = std::max(frame.y, 3 * window->GetCharHeight());
    return wxSize(area.x - frame.x, area.y - titleBar);
}
