#include "wizard/directoriesPage.h"

#include "wizard/loggerIni.h"
#include "wizard/pageLayout.h"
#include "xmlconfig/wholeNumber.h"
#include "xmlconfig/xmlElement.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

namespace {

const int chooseButtonId = 1;

// Eight digits in a row anywhere in a path: the name the recorder gives its daily folders.
const wxRegEx& eightDigitsPattern() {
    static const wxRegEx pattern("[0-9]{8}");
    return pattern;
}

bool validMinutes(const channelRow& row, long& minutes) {
    return readWholeInt32(row.minutes->GetValue(), minutes) && minutes >= 1;
}

wxString lastComponent(const wxString& path) {
    return wxFileName(path).GetFullName();
}

} // namespace

wxBEGIN_EVENT_TABLE(directoriesPage, wxWizardPageSimple)
    EVT_BUTTON(chooseButtonId, directoriesPage::onChooseDirectory)
wxEND_EVENT_TABLE()

directoriesPage::directoriesPage(wxWizard* parent)
    : wxWizardPageSimple(parent, nullptr, nullptr, wizardBitmap()) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    addPageText(this, box, "Please specify the channels to monitor.");

    auto* rootRow = new wxFlexGridSizer(2, 0, 0);
    // The root's field takes the page's width, so that a whole path can be read in it.
    rootRow->AddGrowableCol(0, 1);
    rootPath = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_READONLY, wxDefaultValidator, "text");
    rootRow->Add(rootPath, 1, wxALL | wxEXPAND, 5);
    rootRow->Add(new wxButton(this, chooseButtonId, "Choose...", wxDefaultPosition, wxDefaultSize,
                              0, wxDefaultValidator, "button"),
                 0, wxALL, 5);
    box->Add(rootRow, 0, wxEXPAND, 0);

    auto* panelBox = new wxBoxSizer(wxVERTICAL);
    channelPanel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxHSCROLL | wxVSCROLL, "panel");
    channelPanel->SetScrollRate(0, 10);
    channelGrid = new wxFlexGridSizer(2, 0, 0);
    channelPanel->SetSizer(channelGrid);
    panelBox->Add(channelPanel, 1, wxEXPAND, 0);
    box->Add(panelBox, 1, wxEXPAND, 0);
    SetSizerAndFit(box);

    {
        loggerIni settings;
        rootPath->SetValue(toWide(settings.localPath()));
    }
    refreshChannels();
}

void directoriesPage::refreshChannels() {
    channels.clear();
    channelGrid->Clear(true);
    subdirectories.clear();

    std::string root = toNarrow(rootPath->GetValue());
    if (!root.empty()) {
        channelGrid->Add(new wxStaticText(channelPanel, wxID_ANY, "Monitor channel:"), 0, 0, 0);
        channelGrid->Add(new wxStaticText(channelPanel, wxID_ANY, "Max inactivity, minutes:"), 0, 0,
                         0);
        wxString rootText = toWide(root);
        // A root that is missing or cannot be read lists nothing, and the toolkit says nothing
        // about it: the root is then a single channel.
        wxDir directory(rootText);
        if (directory.IsOpened()) {
            directory.Traverse(*this, wxString(), wxDIR_DIRS);
        }
        // The listing comes in the file system's own order; rows come by name.
        subdirectories.sort();

        bool singleChannel = true;
        for (const std::string& path : subdirectories) {
            singleChannel = singleChannel && eightDigitsPattern().Matches(toWide(path));
        }
        std::string rootName = toNarrow(lastComponent(rootText));
        if (singleChannel) {
            addRow(rootText + " (single channel)", rootName, root);
        } else {
            addRow(rootText + " (all channels)", rootName, root);
            for (const std::string& path : subdirectories) {
                wxFileName relative(toWide(path));
                relative.MakeRelativeTo(rootText);
                addRow(relative.GetFullPath(), toNarrow(lastComponent(toWide(path))), path);
            }
        }
    }
    channelGrid->FitInside(channelPanel);
    channelPanel->Layout();
    // The rows do not scroll sideways. The wizard took the width its pages needed when it was
    // first shown; a root chosen since may need more, and without it the minutes would be out of
    // sight, so the wizard fits its pages again.
    wxWindow* wizard = GetParent();
    if (wizard->IsShown()) {
        wizard->GetSizer()->SetSizeHints(wizard);
    }
}

void directoriesPage::addRow(const wxString& label, const std::string& name,
                             const std::string& dir) {
    // A folder's name is shown as it is: an "&" in it is no shortcut mark.
    auto* check = new wxCheckBox(channelPanel, wxID_ANY, wxControl::EscapeMnemonics(label),
                                 wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    check->SetValue(true);
    auto* minutes = new wxTextCtrl(channelPanel, wxID_ANY, "60", wxDefaultPosition, wxDefaultSize,
                                   0, wxDefaultValidator, "text");
    channelGrid->Add(check, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    channelGrid->Add(minutes, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    channels.push_back(channelRow{check, name, dir, minutes});
}

void directoriesPage::onChooseDirectory(wxCommandEvent&) {
    wxDirDialog dialog(this, "Select the directory to monitor for recordings", rootPath->GetValue(),
                       wxDD_DIR_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    if (dialog.ShowModal() == wxID_OK) {
        rootPath->SetValue(dialog.GetPath());
        refreshChannels();
    }
}

wxDirTraverseResult directoriesPage::OnDir(const wxString& path) {
    subdirectories.push_back(toNarrow(path));
    return wxDIR_IGNORE;
}

wxDirTraverseResult directoriesPage::OnFile(const wxString&) {
    return wxDIR_CONTINUE;
}

bool directoriesPage::action() {
    for (const channelRow& row : channels) {
        long minutes;
        if (row.check->GetValue() && !validMinutes(row, minutes)) {
            wxMessageBox(
                wxString::Format("Invalid value \"%s\" for maximum silence interval of line %s.",
                                 row.minutes->GetValue(), toWide(row.name)),
                "Error", wxOK | wxCENTRE, nullptr);
            return false;
        }
    }
    return true;
}

void directoriesPage::writeConfiguration(wxXmlNode* root) const {
    for (const channelRow& row : channels) {
        long minutes;
        if (!row.check->GetValue() || !validMinutes(row, minutes)) {
            continue;
        }
        wxString m = wxString::Format("%d", static_cast<int>(minutes));
        auto* monitor = new wxXmlNode(wxXML_ELEMENT_NODE, "monitor");
        monitor->AddAttribute("name", toWide(row.name));
        monitor->AddAttribute("dir", toWide(row.dir));
        monitor->AddAttribute("enable_monitoring", "true");
        monitor->AddAttribute("check_writable", "true");
        monitor->AddAttribute("check_silence", "true");
        monitor->AddAttribute("silence_interval", m);
        monitor->AddAttribute("error_log", "true");
        monitor->AddAttribute("log_periodically", "false");
        monitor->AddAttribute("log_period", m);
        monitor->AddAttribute("error_email", "true");
        monitor->AddAttribute("email_periodically", "false");
        monitor->AddAttribute("email_period", m);
        monitor->AddAttribute("ok_reports", "true");
        root->AddChild(monitor);
    }
}
