#pragma once

#include <wx/event.h>
#include <wx/treebase.h>

class wxWindow;
class wxXmlNode;
class xmlConfiguratorDialog;

// Pushed onto the label of a property row: its context menu offers "Copy to..." for that one
// property.
class elementContextMenuHandler : public wxEvtHandler {
public:
    elementContextMenuHandler(xmlConfiguratorDialog* dialog, wxWindow* window, wxTreeItemId item,
                              wxXmlNode* element, wxXmlNode* property)
        : dialog(dialog), window(window), item(item), element(element), property(property) {}

private:
    void onContextMenu(wxContextMenuEvent& event);
    void onCopyTo(wxCommandEvent& event);

    xmlConfiguratorDialog* dialog;
    wxWindow* window;
    wxTreeItemId item;
    wxXmlNode* element;
    wxXmlNode* property;

    wxDECLARE_EVENT_TABLE();
};
