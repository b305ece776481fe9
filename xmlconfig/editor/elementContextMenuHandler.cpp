/*
 * Shows a one-entry context menu over the label this handler was pushed onto, and on its choice
 * asks the dialog to copy that row's property from the element to other items.
 */
#include "xmlconfig/editor/elementContextMenuHandler.h"

#include "xmlconfig/editor/xmlConfiguratorDialog.h"

#include <wx/menu.h>
#include <wx/window.h>

wxBEGIN_EVENT_TABLE(elementContextMenuHandler, wxEvtHandler)
    EVT_CONTEXT_MENU(elementContextMenuHandler::onContextMenu)
    EVT_MENU(propertyCopyToCommandId, elementContextMenuHandler::onCopyTo)
wxEND_EVENT_TABLE()

void elementContextMenuHandler::onContextMenu(wxContextMenuEvent& event) {
    wxPoint position = event.GetPosition();
    // A menu asked for from the keyboard comes at the default position and opens at the window's
    // centre; a mouse position arrives in screen coordinates.
    if (position == wxDefaultPosition) {
        position = wxPoint(window->GetSize().x / 2, window->GetSize().y / 2);
    } else {
        position = window->ScreenToClient(position);
    }
    wxMenu menu;
    menu.Append(propertyCopyToCommandId, "Copy to...");
    window->PopupMenu(&menu, position);
}

void elementContextMenuHandler::onCopyTo(wxCommandEvent&) {
    dialog->copyTo(item, element, property);
}
