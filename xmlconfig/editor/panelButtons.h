#pragma once

#include "xmlconfig/editor/actionData.h"

#include <string>
#include <wx/button.h>

class wxTextCtrl;
class wxXmlNode;

// A button of an element panel that hands one action of the element's definition to the dialog.
class actionButton : public wxButton {
public:
    // The label is shown as given: the caller escapes any "&" that is no shortcut mark.
    actionButton(wxWindow* parent, const wxString& label, actionHandlerClosure* action,
                 const actionData& data);

private:
    void onClick(wxCommandEvent& event);

    actionHandlerClosure* action;
    actionData data;

    wxDECLARE_EVENT_TABLE();
};

// The "..." button after the text control of a file or directory property: fills the control
// from a chooser.
class changeButton : public wxButton {
public:
    changeButton(wxWindow* parent, wxTextCtrl* target, wxXmlNode* property,
                 const std::string& label);

private:
    void onClick(wxCommandEvent& event);

    wxTextCtrl* target;
    wxXmlNode* property;

    wxDECLARE_EVENT_TABLE();
};
