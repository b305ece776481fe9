#include "configurator/qvServiceConfiguratorApp.h"
#include "mail/mailer.h"
#include "mail/recipientList.h"
#include "wizard/startup/testEmailDelivery.h"
#include "xmlconfig/xmlElement.h"

#include <wx/msgdlg.h>

null qvServiceConfiguratorApp::onAction(actionData data) {
    if (data.name != "test_email") {
        return null();
    }
    xmlElement element(data.element);
    auto configure = [&](mailer& target, const std::string& address) {
        // Read anew for every address, as they stand in the element now: after the onload pass,
        // so the password is plain.
        const std::string sender = element.attribute("sender").asString();
        const std::string password = element.attribute("password").asString();
        const std::string username = element.attribute("username").asString();
        const std::string server = element.attribute("server").asString();
        const long port = xmlAttribute(data.element, "port", "25").asInt();
        target.setServer(server, static_cast<int>(port), username, password, sender);
        target.setRecipient(address);
    };
    // A failed transfer has shown its "Mail error" box already.
    auto tell = [](const testDelivery& delivery) {
        if (delivery.result == testDelivery::sent) {
            wxMessageBox("The mail sending system indicates the message to " +
                             toWide(delivery.address) + " has been sent. Please check your inbox.",
                         "Test passed", wxOK | wxCENTRE, nullptr);
        }
    };
    sendTestEmails(wxGetActiveWindow(), splitRecipients(element.attribute("recipient").asString()),
                   configure, this, tell);
    return null();
}
