#pragma once

#include "wizard/actionPage.h"

#include <wx/wizard.h>

class mailer;
class wxTextCtrl;
class wxXmlNode;

// The mail settings: system identifier, recipient and sender, SMTP server with an optional port
// ("host" or "host:port"), and the SMTP login. Every operation reads the controls' current texts.
class mailConfigPage : public wxWizardPageSimple, public actionPage {
public:
    explicit mailConfigPage(wxWizard* parent);

    // Checks, in this order, the port, the host, the sender and the recipient; the first that
    // fails is shown in an "Error" box and keeps the wizard on the page.
    bool action() override;

    // Gives the mailer the server, port (25 without one), login, sender, the recipient text as
    // one address, and the application as its error logger. Only for entries action accepted.
    void configureMailer(mailer* target) const;

    // Adds the mail settings to the configuration's root element as the user typed them:
    // sysid, server, port (only when one was given), username, password, sender, recipient.
    void writeConfiguration(wxXmlNode* root) const;

    wxTextCtrl* sysidText;
    wxTextCtrl* recipientText;
    wxTextCtrl* senderText;
    wxTextCtrl* serverText;
    wxTextCtrl* usernameText;
    wxTextCtrl* passwordText;
};
