#include "wizard/directoriesPage.h"

#include "wizard/loggerIni.h"
#include "wizard/pageLayout.h"
#include "wizard/subdirectoryListing.h"
#include "xmlconfig/wholeNumber.h"
#include "xmlconfig/xmlElement.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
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
    // The field shows as much of a long root as fits; its tooltip shows all of it.
    rootPath->SetToolTip(rootPath->GetValue());
    if (!root.empty()) {
        channelGrid->Add(new wxStaticText(channelPanel, wxID_ANY, "Monitor channel:"), 0, 0, 0);
        channelGrid->Add(new wxStaticText(channelPanel, wxID_ANY, "Max inactivity, minutes:"), 0, 0,
                         0);
        wxString rootText = toWide(root);
        // A root that is missing or cannot be read lists nothing: the root is then a single
        // channel.
        subdirectories = listSubdirectories(root);
        // The listing comes in the file system's own order; rows come by name.
        subdirectories.sort();

        bool singleChannel = true;
        for (const std::string& path : subdirectories) {
            singleChannel = singleChannel && eightDigitsPattern().Matches(readablePath(path));
        }
        std::string rootName = toNarrow(lastComponent(rootText));
        if (singleChannel) {
            addRow(rootText + " (single channel)", rootName, root);
        } else {
            addRow(rootText + " (all channels)", rootName, root);
            for (const std::string& path : subdirectories) {
                if (!nameablePath(path)) {
                    addUnnameableRow(path);
                    continue;
                }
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
    auto* check = new wxCheckBox(channelPanel, wxID_ANY, wxString(), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "check");
    auto* minutes = new wxTextCtrl(channelPanel, wxID_ANY, "60", wxDefaultPosition, wxDefaultSize,
                                   0, wxDefaultValidator, "text");
    // However long the name, the row keeps the minutes within the screen: the label gives up its
    // middle, and the whole path is the tooltip. An "&" of a name is no shortcut mark.
    wxClientDC measure(check);
    measure.SetFont(check->GetFont());
    const wxString shown = wxControl::Ellipsize(label, measure, wxELLIPSIZE_MIDDLE,
                                                widestRowLabel(minutes->GetBestSize().x), 0);
    check->SetLabel(wxControl::EscapeMnemonics(shown));
    if (shown != label) {
        check->SetToolTip(toWide(dir));
    }
    check->SetValue(true);
    channelGrid->Add(check, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    channelGrid->Add(minutes, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    channels.push_back(channelRow{check, name, dir, minutes});
}

void directoriesPage::addUnnameableRow(const std::string& path) {
    addRow(readablePath(path.substr(path.rfind('/') + 1)), std::string(), path);
    const channelRow& row = channels.back();
    const wxString reason = "The name of " + readablePath(path) +
                            " is not valid UTF-8 text, so the configuration cannot name this "
                            "folder. Rename the folder to watch it on its own.";
    for (wxWindow* control :
         {static_cast<wxWindow*>(row.check), static_cast<wxWindow*>(row.minutes)}) {
        control->SetToolTip(reason);
        control->Disable();
    }
    row.check->SetValue(false);
}

int directoriesPage::widestRowLabel(int minutesWidth) const {
    const int screen = wxDisplay::GetFromWindow(GetParent());
    const wxRect workArea = wxDisplay(screen == wxNOT_FOUND ? 0u : screen).GetClientArea();
    // Beside the label: the wizard's picture, its borders and frame, the check box's own box,
    // the panel's scroll bar and the minutes field.
    const int besideLabel = wizardBitmap().GetWidth() + 140 + minutesWidth;
    return std::max(workArea.width - besideLabel, 100);
}

void directoriesPage::onChooseDirectory(wxCommandEvent&) {
    wxDirDialog dialog(this, "Select the directory to monitor for recordings", rootPath->GetValue(),
                       wxDD_DIR_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    if (dialog.ShowModal() == wxID_OK) {
        rootPath->SetValue(dialog.GetPath());
        refreshChannels();
    }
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
