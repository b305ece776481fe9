#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

class mailer;
class mailErrorLogger;
class wxWindow;

// How the test e-mail fared with one address.
struct testDelivery {
    enum outcome { sent, notSent, cancelled };
    std::string address;
    outcome result;
};

// Sends the test e-mail, one attempt each, to the addresses in order, and tells how each fared;
// the addresses after a cancelled one are not tried and not listed.
//
// Each transfer runs on a thread of its own while a progress dialog ("Sending a test e-mail to
// ...") over `parent` keeps the windows painted; its Cancel abandons the transfer under way within
// about a second. `configure` gives the mailer the server, login, sender and the address. The
// failures a transfer reports are passed to `shownTo` on this thread once the transfer has
// ended, while the dialog still names the address; a cancelled transfer reports nothing.
// `afterEach` runs after each address, with the dialog gone and the keyboard focus back on the
// window that had it before.
std::vector<testDelivery>
sendTestEmails(wxWindow* parent, const std::list<std::string>& addresses,
               const std::function<void(mailer& target, const std::string& address)>& configure,
               mailErrorLogger* shownTo,
               const std::function<void(const testDelivery& delivery)>& afterEach);
