#pragma once

#include <wx/string.h>

class wxWindow;

// Takes a window's tooltip off for as long as it lives, and puts it back after. A box that the
// window's command opens would otherwise stand under the tooltip shown at that moment: GTK hides a
// shown tooltip when the pointer or a key presses, not when a screen reader presses the button.
class toolTipSetAside {
public:
    explicit toolTipSetAside(wxWindow* window);
    ~toolTipSetAside();
    toolTipSetAside(const toolTipSetAside&) = delete;
    toolTipSetAside& operator=(const toolTipSetAside&) = delete;

private:
    wxWindow* window;
    wxString tip;
};
