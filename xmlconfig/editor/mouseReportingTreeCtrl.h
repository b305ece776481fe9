#pragma once

#include <wx/treectrl.h>

// Told which item label the mouse is over.
class mouseObserver {
public:
    virtual void mouseOver(wxTreeCtrl* tree, wxTreeItemId item) = 0;
    virtual void mouseLeft(wxTreeCtrl* tree) = 0;
    virtual ~mouseObserver() {}
};

// A tree that reports to its observer when the mouse comes onto an item's label and when it leaves
// the labels, once per change of the item under the mouse. It takes the motion events itself.
class mouseReportingTreeCtrl : public wxTreeCtrl {
public:
    mouseReportingTreeCtrl() {}
    void setObserver(mouseObserver* o) { observer = o; }

private:
    void onMouseMotion(wxMouseEvent& event);

    wxTreeItemId lastItem;
    mouseObserver* observer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
