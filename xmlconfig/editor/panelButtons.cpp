/*
 * Implements the element panel's buttons. An action button hands its stored action data to a
 * handler closure. The change button opens a file or directory chooser by the property's type and
 * writes the choice into its text control; a chosen directory is read back as bytes and checked
 * before the field changes.
 */
#include "xmlconfig/editor/panelButtons.h"

#include "support/gtk/toolTipSetAside.h"
#include "xmlconfig/editor/folderDialogBytes.h"
#include "xmlconfig/editor/folderNaming.h"
#include "xmlconfig/xmlElement.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

// A folder that the configuration cannot name leaves the field as it was, and the user learns why:
// the toolkit would give its path as an empty text.
void takeChosenFolder(wxDirDialog& chooser, wxTextCtrl& field) {
    const std::string chosen = chosenFolderBytes(chooser);
    // The chosen path is also its own root, so the message never adds that the folder can be
    // watched on its own.
    const wxString why = whyUnnameable(chosen, chosen);
    if (why.empty()) {
        // A path that can be named is valid UTF-8, so the toolkit's text for it is the chosen
        // folder.
        field.SetValue(chooser.GetPath());
    } else {
        wxMessageBox(why, "Configuration editor", wxOK | wxICON_ERROR, chooser.GetParent());
    }
}

} // namespace

wxBEGIN_EVENT_TABLE(actionButton, wxButton)
    EVT_BUTTON(wxID_ANY, actionButton::onClick)
wxEND_EVENT_TABLE()

actionButton::actionButton(wxWindow* parent, const wxString& label, actionHandlerClosure* a,
                           const actionData& d)
    : wxButton(parent, wxID_ANY, label), action(a), data(d) {}

void actionButton::onClick(wxCommandEvent&) {
    // No box the action shows (a failed test e-mail's, say) stands under the button's tooltip.
    toolTipSetAside aside(this);
    (*action)(data);
}

wxBEGIN_EVENT_TABLE(changeButton, wxButton)
    EVT_BUTTON(wxID_ANY, changeButton::onClick)
wxEND_EVENT_TABLE()

changeButton::changeButton(wxWindow* parent, wxTextCtrl* t, wxXmlNode* p, const std::string& label)
    : wxButton(parent, wxID_ANY, toWide(label), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
      target(t), property(p) {}

void changeButton::onClick(wxCommandEvent&) {
    std::string type = xmlAttribute(property, "type").asString();
    if (type == "fs:file") {
        // The current value is split into a folder, with its volume, and a file name, which the
        // chooser opens on.
        wxFileName current(target->GetValue());
        wxFileDialog chooser(GetParent(), "Choose a file", current.GetPath(wxPATH_GET_VOLUME),
                             current.GetFullName(),
                             toWide(xmlAttribute(property, "pattern", "*.*").asString()),
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (chooser.ShowModal() == wxID_OK) {
            target->SetValue(chooser.GetPath());
        }
    } else if (type == "fs:directory") {
        wxDirDialog chooser(GetParent(), "Choose a directory", target->GetValue(),
                            wxDD_DIR_MUST_EXIST);
        if (chooser.ShowModal() == wxID_OK) {
            takeChosenFolder(chooser, *target);
        }
    } else {
        // A property of any other type has nothing to choose from, so the click only sounds the
        // bell.
        wxBell();
    }
}
