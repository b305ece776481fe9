#pragma once

#include "wizard/actionPage.h"

#include <list>
#include <string>
#include <wx/wizard.h>

class wxCheckBox;
class wxFlexGridSizer;
class wxScrolledWindow;
class wxTextCtrl;
class wxXmlNode;

// One candidate directory: ticked to be watched, with the longest silence in minutes.
struct channelRow {
    wxCheckBox* check;
    // The directory's last path component: its name in messages and in the configuration.
    std::string name;
    std::string dir;
    wxTextCtrl* minutes;
};

// The directories to watch. The root of the recordings comes from the recorder's logger.ini or
// from the user's choice; it is either one channel (its sub-directories carry names of eight
// digits, or it has none) or a directory of channels, one per sub-directory, offered together
// with the root itself.
class directoriesPage : public wxWizardPageSimple, public actionPage {
public:
    explicit directoriesPage(wxWizard* parent);

    // Rebuilds every row from the root: all ticked, all with 60 minutes, but for folders whose
    // names are not valid text, which are never ticked.
    void refreshChannels();

    // Every ticked row needs a whole number of minutes from 1 on; the first that has not is shown
    // in an "Error" box and keeps the wizard on the page.
    bool action() override;

    // Appends one "monitor" element per ticked row with valid minutes, in row order.
    void writeConfiguration(wxXmlNode* root) const;

    wxTextCtrl* rootPath;
    wxScrolledWindow* channelPanel;
    wxFlexGridSizer* channelGrid;
    std::list<std::string> subdirectories;
    std::list<channelRow> channels;

private:
    void onChooseDirectory(wxCommandEvent& event);
    void addRow(const wxString& label, const std::string& name, const std::string& dir);
    // A folder whose name the configuration cannot carry: shown unticked and disabled, with the
    // reason as its tooltip, so that it is never written.
    void addUnnameableRow(const std::string& path);
    // The widest a row's label may be so that the wizard stays within the screen's work area.
    int widestRowLabel(int minutesWidth) const;

    wxDECLARE_EVENT_TABLE();
};
