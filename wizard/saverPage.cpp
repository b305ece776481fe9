/*
 * The wizard's commit page, whose flag testPassed links its two handlers. onTestEmail sends the
 * test e-mail through sendTestEmails to each recipient of the mail page and sets testPassed. It
 * shows or hides the failure notice and reports the outcome in boxes. action runs on Next: it asks
 * first when the test has not passed or no folder is watched. It then builds the configuration
 * from the mail and directories pages and runs the schema's onstore pass through a witnessing
 * transform. It saves only when the password came out enciphered, then starts the service reload.
 */
#include "wizard/saverPage.h"

#include "mail/mailer.h"
#include "mail/recipientList.h"
#include "service/configdir/configurationDirectory.h"
#include "support/passwordTransform.h"
#include "wizard/directoriesPage.h"
#include "wizard/mailConfigPage.h"
#include "wizard/pageLayout.h"
#include "wizard/qvConfigWizardApp.h"
#include "wizard/startup/serviceReload.h"
#include "wizard/startup/testEmailDelivery.h"
#include "xmlconfig/xmlConfiguration.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlFileLoad.h"
#include "xmlconfig/xmlFileSave.h"

#include <algorithm>
#include <list>
#include <string>
#include <utility>
#include <vector>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The button's id in the constructor, so EVT_BUTTON sends its clicks to onTestEmail.
const int testEmailButtonId = 1;

void showError(const wxString& message) {
    wxMessageBox(message, "Error", wxOK | wxCENTRE, nullptr);
}

// Loads the schema; without one the onstore pass would leave the password in plain text. On
// failure the user has been told why.
bool loadSchema(wxXmlDocument& schema, const wxString& path) {
    fileLoadResult loaded = loadXmlFile(schema, path);
    if (loaded.loaded) {
        return true;
    }
    showError("The schema file " + path + " cannot be loaded: " + toWide(loaded.reason) +
              ".\nWithout it the password would be stored in plain text, so the configuration "
              "was not saved.");
    return false;
}

// The program's password transform, which notes what it enciphered: a schema whose onstore pass
// does not encipher the password would leave it in the file in plain text.
class encipheringWitness : public transformClosure {
public:
    // The operation is tested and the plain value copied before the pair is moved into the
    // program's transformer. Each encrypt-password call records a (plain, result) pair, so a value
    // enciphered twice has two entries.
    std::string operator()(std::pair<std::string, std::string> operationAndValue) override {
        const bool enciphers = operationAndValue.first == "encrypt-password";
        const std::string plain = operationAndValue.second;
        std::string result = (*passwordTransformer)(std::move(operationAndValue));
        if (enciphers) {
            enciphered.emplace_back(plain, result);
        }
        return result;
    }

    // Whether the root holds no password, or one enciphered from the password given.
    bool storesEnciphered(wxXmlNode* root, const std::string& password) const {
        // A root without the attribute holds no password, so nothing can be stored in plain text.
        if (!root->HasAttribute("password")) {
            return true;
        }
        const std::string stored = xmlAttribute(root, "password").asString();
        // True only when some recorded encipherment turned exactly this password into exactly the
        // stored text. For example, with ("abc", "X1") recorded, a stored "X1" passes and a stored
        // "abc" fails.
        return std::find(enciphered.begin(), enciphered.end(), std::make_pair(password, stored)) !=
               enciphered.end();
    }

private:
    std::vector<std::pair<std::string, std::string>> enciphered;
};

const char* const passedAdvice =
    "The mail sending system indicates the message has been sent. Please check your inbox and "
    "press Next if you see the test email, otherwise press Back twice to change your settings.";

// With several addresses the user learns which of them the server took, one line each.
void tellEachAddress(const std::vector<testDelivery>& deliveries,
                     const std::list<std::string>& addresses, bool allSent) {
    // Indexed by testDelivery::outcome, whose values sent, notSent and cancelled are 0, 1 and 2 in
    // this order.
    const char* const outcomes[] = {"sent", "not sent", "cancelled"};
    wxString lines;
    // Deliveries follow the address order and stop at a cancelled one, so stepping once per
    // delivery leaves the iterator on the first untried address. For example, with a, b and c and
    // b cancelled, the lines are a sent, b cancelled, c not tried.
    auto address = addresses.begin();
    for (const testDelivery& delivery : deliveries) {
        lines += toWide(delivery.address) + ": " + outcomes[delivery.result] + "\n";
        ++address;
    }
    for (; address != addresses.end(); ++address) {
        lines += toWide(*address) + ": not tried\n";
    }
    if (allSent) {
        wxMessageBox("The test email went to each address as follows:\n" + lines +
                         "Please check the inboxes and press Next if you see the test email, "
                         "otherwise press Back twice to change your settings.",
                     "Test passed", wxOK | wxCENTRE, nullptr);
    } else {
        wxMessageBox("The test email went to each address as follows:\n" + lines +
                         "Press Back twice to change the email configuration, or proceed at your "
                         "own risk.",
                     "Test failed", wxOK | wxCENTRE, nullptr);
    }
}

} // namespace

wxBEGIN_EVENT_TABLE(saverPage, wxWizardPageSimple)
    EVT_BUTTON(testEmailButtonId, saverPage::onTestEmail)
wxEND_EVENT_TABLE()

saverPage::saverPage(wxWizard* parent, mailConfigPage* mailSettings, directoriesPage* directories)
    : wxWizardPageSimple(parent, nullptr, nullptr, wizardBitmap()), mailPage(mailSettings),
      dirsPage(directories), testPassed(false) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    addPageText(this, box, "You have configured OVN Quorvel.");
    addPageText(this, box,
                "Please press Next to commit the configuration, or press Back to review it.");
    addPageText(this, box,
                "You may send a test email using the provided configuration\nusing the `Test "
                "email' button:");
    box->Add(new wxButton(this, testEmailButtonId, "Test email", wxDefaultPosition, wxDefaultSize,
                          0, wxDefaultValidator, "button"),
             0, wxALL, 5);
    // Kept so onTestEmail can show or hide it; it stays hidden until a test has not passed.
    failureNotice = addPageText(this, box,
                                "Test email send failed. Press Back twice to change email\n"
                                "configuraion, or proceed at your own risk.");
    box->Hide(failureNotice);
    SetSizerAndFit(box);
}

void saverPage::onTestEmail(wxCommandEvent&) {
    std::list<std::string> addresses =
        splitRecipients(toNarrow(mailPage->recipientText->GetValue()));
    if (addresses.empty()) {
        showError("The destination email holds no address to send the test email to.");
    }
    // sendTestEmails calls this before each address: it applies the mail page's current settings,
    // then that single recipient.
    auto configure = [this](mailer& target, const std::string& address) {
        mailPage->configureMailer(&target);
        target.setRecipient(address);
    };
    // Failures go to the application object, which shows each one in a "Mail error" box. Without
    // an application object they are dropped. Nothing is done per address afterwards.
    std::vector<testDelivery> deliveries =
        sendTestEmails(wxGetTopLevelParent(this), addresses, configure,
                       wxTheApp ? &wxGetApp() : nullptr, [](const testDelivery&) {});
    // The test passes only when every address was tried and sent. An empty list, a cancel or any
    // notSent leaves it false. For example, with two addresses where the second is cancelled, the
    // sizes match but the second outcome is cancelled.
    testPassed = !deliveries.empty() && deliveries.size() == addresses.size() &&
                 std::all_of(deliveries.begin(), deliveries.end(),
                             [](const testDelivery& d) { return d.result == testDelivery::sent; });
    // Laid out before a box shows over the page.
    GetSizer()->Show(failureNotice, !testPassed);
    Layout();
    // A single failed address has already had its "Mail error" box and the notice, so only a
    // success gets a box here.
    if (addresses.size() > 1) {
        tellEachAddress(deliveries, addresses, testPassed);
    } else if (testPassed) {
        wxMessageBox(passedAdvice, "Test passed", wxOK | wxCENTRE, nullptr);
    }
}

bool saverPage::action() {
    if (!testPassed &&
        wxMessageBox("OK to continue without passing the email test?", "Test not passed",
                     wxYES_NO | wxICON_QUESTION, nullptr) != wxYES) {
        return false;
    }
    // A non-empty text is the reason no folder would be watched, shown to the user as it stands.
    const wxString nothingWatched = dirsPage->whyNothingIsWatched();
    if (!nothingWatched.empty() &&
        wxMessageBox(nothingWatched + "\n\nSave a configuration that watches no folder?",
                     "No folder to watch", wxYES_NO | wxICON_QUESTION, nullptr) != wxYES) {
        return false;
    }
    // The two pages write their settings onto this root; the root is named as every
    // configuration's root must be.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, configurationRoot);
    mailPage->writeConfiguration(root);
    dirsPage->writeConfiguration(root);
    // Read before applyOnStore, which may replace the attribute with its enciphered form;
    // storesEnciphered compares against this original.
    const std::string password = xmlAttribute(root, "password").asString();

    xmlConfiguration configuration;
    // The document takes ownership of the root, so it is not deleted here.
    configuration.config.SetRoot(root);
    encipheringWitness transform;
    configuration.transform = &transform;
    wxString programDirectory = wxGetApp().getProgramDirectory();
    const wxString schemaPath = fileInDirectory(programDirectory, schemaFileName);
    // The schema is read afresh from the program's folder; on failure loadSchema has already told
    // the user.
    if (!loadSchema(configuration.schema, schemaPath)) {
        return false;
    }
    configuration.applyOnStore();
    // An empty password is no secret.
    if (!password.empty() && !transform.storesEnciphered(root, password)) {
        showError("The schema file " + schemaPath +
                  " does not have the SMTP password enciphered: it would be stored in plain "
                  "text, so the configuration was not saved.");
        return false;
    }

    // Reached only when the password is absent, empty or enciphered by the witnessed pass.
    std::string path = toNarrow(configurationFilePath());
    fileSaveResult saved = saveXmlFile(configuration.config, path);
    if (!saved.saved) {
        showError(
            toWide("The configuration could not be saved to " + path + ": " + saved.reason + "."));
        return false;
    }
    // Started only after a successful save, and neither waited for nor checked.
    startServiceReload(programDirectory);
    return true;
}
