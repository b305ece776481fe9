/*
 * Builds the mail page as a two-column grid of labelled text fields and keeps no state of its own
 * beyond those fields, so each operation reads them afresh. The server field goes through
 * splitServer in action, configureMailer and writeConfiguration alike, so all three see the same
 * host and port text. action runs when the wizard moves forward. configureMailer and
 * writeConfiguration take for granted that action has already accepted the entries.
 */
#include "wizard/mailConfigPage.h"

#include "mail/mailer.h"
#include "support/gtk/screenReaderNames.h"
#include "wizard/pageLayout.h"
#include "wizard/qvConfigWizardApp.h"
#include "xmlconfig/wholeNumber.h"
#include "xmlconfig/xmlElement.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

namespace {

// The server text split at its first colon; nothing is trimmed.
struct serverEntry {
    wxString host;
    bool hasPort = false;
    wxString portText;
};

// Splits at the first colon only: "smtp:587" gives host "smtp" and port text "587", "smtp" gives
// no port, and "a:b:c" gives host "a" and port text "b:c", which validPort then refuses.
serverEntry splitServer(const wxString& text) {
    serverEntry entry;
    int colon = text.Find(':');
    if (colon == wxNOT_FOUND) {
        entry.host = text;
    } else {
        entry.host = text.Left(colon);
        entry.hasPort = true;
        entry.portText = text.Mid(colon + 1);
    }
    return entry;
}

// 65535 is refused along with everything above it.
bool validPort(const wxString& text, long& port) {
    // The port is accepted only if readWholeInt32 reads the text and the number lies from 1 to
    // 65534.
    return readWholeInt32(text, port) && port >= 1 && port <= 65534;
}

void showError(const wxString& message) {
    wxMessageBox(message, "Error", wxOK | wxCENTRE, nullptr);
}

wxTextCtrl* addRow(wxWindow* page, wxSizer* grid, const wxString& label, const wxString& text,
                   long style = 0) {
    auto* shown = new wxStaticText(page, wxID_ANY, label);
    grid->Add(shown, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The style lets the password row hide what is typed (wxTE_PASSWORD), while the other rows
    // pass 0.
    auto* control = new wxTextCtrl(page, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style,
                                   wxDefaultValidator, "text");
    grid->Add(control, 1, wxALL | wxALIGN_CENTER_VERTICAL | wxEXPAND, 5);
    // A screen reader names the field by its label, which GTK does not do by itself.
    nameAfterLabel(control, shown);
    return control;
}

} // namespace

mailConfigPage::mailConfigPage(wxWizard* parent)
    : wxWizardPageSimple(parent, nullptr, nullptr, wizardBitmap()) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    addPageText(this, box, "Please enter email configuration parameters.");
    // Two columns: labels, then fields. Only column 1 grows, so the fields take whatever width the
    // labels leave.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1, 1);
    box->Add(grid, 1, wxEXPAND, 0);
    // The system ID starts as the machine's host name; the other fields start empty.
    sysidText = addRow(this, grid, "System ID:", wxGetHostName());
    recipientText = addRow(this, grid, "Destination email:", wxString());
    senderText = addRow(this, grid, "Sender email:", wxString());
    serverText = addRow(this, grid, "SMTP server[:port] :", wxString());
    usernameText = addRow(this, grid, "SMTP username :", wxString());
    passwordText = addRow(this, grid, "SMTP password:", wxString(), wxTE_PASSWORD);
    SetSizerAndFit(box);
}

bool mailConfigPage::action() {
    serverEntry server = splitServer(serverText->GetValue());
    long port;
    // A text ending in a colon still has a port part, so "smtp:" is judged by its empty port text
    // before the host is looked at.
    if (server.hasPort && !validPort(server.portText, port)) {
        showError(wxString::Format("The port %s is invalid.", server.portText));
        return false;
    }
    // Since nothing is trimmed, a host of only spaces passes this check.
    if (toNarrow(server.host).empty()) {
        showError("The server name can't be empty.");
        return false;
    }
    if (senderText->GetValue().empty()) {
        showError("The sender address can't be empty.");
        return false;
    }
    if (recipientText->GetValue().empty()) {
        showError("The recipient address can't be empty.");
        return false;
    }
    return true;
}

void mailConfigPage::configureMailer(mailer* target) const {
    serverEntry server = splitServer(serverText->GetValue());
    long port = 25;
    if (server.hasPort) {
        // The result is ignored: action has already accepted this port text.
        validPort(server.portText, port);
    }
    target->setServer(toNarrow(server.host), static_cast<int>(port),
                      toNarrow(usernameText->GetValue()), toNarrow(passwordText->GetValue()),
                      toNarrow(senderText->GetValue()));
    target->setRecipient(toNarrow(recipientText->GetValue()));
    // Without an application object, the mailer gets no error logger.
    target->setErrorLogger(wxTheApp ? &wxGetApp() : nullptr);
}

void mailConfigPage::writeConfiguration(wxXmlNode* root) const {
    serverEntry server = splitServer(serverText->GetValue());
    root->AddAttribute("sysid", sysidText->GetValue());
    root->AddAttribute("server", server.host);
    long port;
    // A port that fails validPort leaves the attribute out, as if none were given.
    if (server.hasPort && validPort(server.portText, port)) {
        root->AddAttribute("port", wxString::Format("%d", static_cast<int>(port)));
    }
    root->AddAttribute("username", usernameText->GetValue());
    root->AddAttribute("password", passwordText->GetValue());
    root->AddAttribute("sender", senderText->GetValue());
    root->AddAttribute("recipient", recipientText->GetValue());
}
