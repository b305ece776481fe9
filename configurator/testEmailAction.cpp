#include "configurator/qvServiceConfiguratorApp.h"
#include "mail/mailerCURLWrapper.h"
#include "mail/recipientList.h"
#include "wizard/startup/testEmail.h"
#include "xmlconfig/xmlElement.h"

#include <wx/msgdlg.h>

null qvServiceConfiguratorApp::onAction(actionData data) {
    if (data.name != "test_email") {
        return null();
    }
    mailerCURLWrapper testMailer;
    testMailer.setAttempts(1);
    xmlElement element(data.element);
    for (const std::string& address : splitRecipients(element.attribute("recipient").asString())) {
        // Read anew for every address, as they stand in the element now: after the onload pass,
        // so the password is plain.
        const std::string sender = element.attribute("sender").asString();
        const std::string password = element.attribute("password").asString();
        const std::string username = element.attribute("username").asString();
        const std::string server = element.attribute("server").asString();
        const long port = xmlAttribute(data.element, "port", "25").asInt();
        testMailer.setServer(server, static_cast<int>(port), username, password, sender);
        testMailer.setRecipient(address);
        testMailer.setErrorLogger(this);
        testMailer.setMessage(testEmailSubject, testEmailBody);
        // A failed transfer has shown its "Mail error" box already.
        if (testMailer.send()) {
            wxMessageBox("The mail sending system indicates the message to " + toWide(address) +
                             " has been sent. Please check your inbox.",
                         "Test passed", wxOK | wxCENTRE, nullptr);
        }
    }
    return null();
}
