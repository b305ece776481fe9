#pragma once

#include <wx/scrolwin.h>

// The window the editor's panels are built in: it scrolls vertically when the panel is higher
// than the room the screen leaves, and a control that takes the focus is scrolled into view.
class scrolledPanelArea : public wxScrolledWindow {
public:
    explicit scrolledPanelArea(wxWindow* parent);

    // Scrolls by laying the panel out at its new place. The toolkit would move every child
    // widget itself, down to the hidden label of a check box without one, and GTK complains
    // about each such widget on every step.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
};
