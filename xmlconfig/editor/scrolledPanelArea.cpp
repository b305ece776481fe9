/*
 * A panel window that scrolls only vertically; scrolling moves the panel's sizer rather than each
 * child widget.
 */
#include "xmlconfig/editor/scrolledPanelArea.h"

#include <wx/sizer.h>

scrolledPanelArea::scrolledPanelArea(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxVSCROLL | wxTAB_TRAVERSAL, "panelArea") {
    // One scroll step is one text line; the zero horizontal rate leaves sideways scrolling off.
    SetScrollRate(0, GetCharHeight());
}

void scrolledPanelArea::ScrollWindow(int dx, int dy, const wxRect*) {
    if (wxSizer* panel = GetSizer()) {
        // The panel is shifted by the scroll delta and laid out again in its new place.
        panel->SetDimension(panel->GetPosition() + wxPoint(dx, dy), panel->GetSize());
    }
    Refresh();
}
