/*
 * Builds the window icon bundle from two compiled-in XPM images, 16 and 32 pixels.
 */
#include "wizard/startup/programIcon.h"

#include "wizard/startup/programIcon16.xpm"
#include "wizard/startup/programIcon32.xpm"

#include <wx/icon.h>

wxIconBundle programIcons() {
    wxIconBundle icons;
    icons.AddIcon(wxIcon(programIcon16_xpm));
    icons.AddIcon(wxIcon(programIcon32_xpm));
    return icons;
}
