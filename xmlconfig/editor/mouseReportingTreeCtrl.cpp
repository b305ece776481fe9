/*
 * Turns mouse motion over the tree into observer calls, made only when the item under the pointer
 * changes; being off every label counts as leaving.
 */
#include "xmlconfig/editor/mouseReportingTreeCtrl.h"

wxBEGIN_EVENT_TABLE(mouseReportingTreeCtrl, wxTreeCtrl)
    EVT_MOTION(mouseReportingTreeCtrl::onMouseMotion)
wxEND_EVENT_TABLE()

void mouseReportingTreeCtrl::onMouseMotion(wxMouseEvent& event) {
    if (observer == nullptr) {
        return;
    }
    int flags = 0;
    wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (item == lastItem) {
        return;
    }
    if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEMLABEL) != 0) {
        observer->mouseOver(this, item);
    } else {
        observer->mouseLeft(this);
    }
    lastItem = item;
}
