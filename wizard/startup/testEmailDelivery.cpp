#include "wizard/startup/testEmailDelivery.h"

#include "mail/mailerCURLWrapper.h"
#include "wizard/startup/testEmail.h"
#include "xmlconfig/xmlElement.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <wx/app.h>
#include <wx/progdlg.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace {

// Keeps the texts a transfer reports on its own thread, to be shown on the GUI thread after it.
class keptMailErrors : public mailErrorLogger {
public:
    void log(const std::string& message) override {
        std::lock_guard<std::mutex> hold(lock);
        texts.push_back(message);
    }
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> hold(lock);
        return std::move(texts);
    }

private:
    std::mutex lock;
    std::vector<std::string> texts;
};

// One send on a worker thread; the calling thread waits for its end in short steps, so that it
// can keep the progress dialog and the windows behind it going.
class backgroundSend {
public:
    explicit backgroundSend(mailer& m)
        : worker([this, &m] {
              bool result = false;
              std::exception_ptr failure;
              try {
                  result = m.send();
              } catch (...) {
                  failure = std::current_exception();
              }
              std::lock_guard<std::mutex> hold(lock);
              delivered = result;
              thrown = failure;
              ended = true;
              changed.notify_all();
          }) {}
    ~backgroundSend() { worker.join(); }
    backgroundSend(const backgroundSend&) = delete;
    backgroundSend& operator=(const backgroundSend&) = delete;

    bool endedWithin(std::chrono::milliseconds step) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, step, [this] { return ended; });
    }

    // Once ended: whether the message was delivered; what the send threw is thrown here.
    bool result() {
        std::lock_guard<std::mutex> hold(lock);
        if (thrown) {
            std::rethrow_exception(thrown);
        }
        return delivered;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    bool delivered = false;
    std::exception_ptr thrown;
    std::thread worker;
};

// Gives the keyboard focus back, when it goes, to the window that had it when it was made. The
// progress dialog disables the other windows while it is up, and a disabled window loses the
// focus for good: nothing would have it afterwards, and the keyboard would do nothing.
class focusReturn {
public:
    focusReturn() : window(wxWindow::FindFocus()) {}
    ~focusReturn() {
        if (window && window->IsEnabled() && window->IsShownOnScreen()) {
            window->SetFocus();
        }
    }
    focusReturn(const focusReturn&) = delete;
    focusReturn& operator=(const focusReturn&) = delete;

private:
    wxWeakRef<wxWindow> window;
};

} // namespace

std::vector<testDelivery>
sendTestEmails(wxWindow* parent, const std::list<std::string>& addresses,
               const std::function<void(mailer& target, const std::string& address)>& configure,
               mailErrorLogger* shownTo,
               const std::function<void(const testDelivery& delivery)>& afterEach) {
    std::vector<testDelivery> deliveries;
    mailerCURLWrapper testMailer;
    testMailer.setAttempts(1);
    std::atomic<bool> cancelled{false};
    for (const std::string& address : addresses) {
        configure(testMailer, address);
        keptMailErrors errors;
        testMailer.setErrorLogger(&errors);
        testMailer.setMessage(testEmailSubject, testEmailBody);
        testMailer.setAbandonCheck(
            [&cancelled] { return std::string(cancelled ? "the test e-mail was cancelled" : ""); });
        bool delivered = false;
        {
            focusReturn focus;
            wxProgressDialog progress("Test email", "Sending a test e-mail to " + toWide(address),
                                      100, parent, wxPD_APP_MODAL | wxPD_CAN_ABORT);
            {
                backgroundSend sending(testMailer);
                // Pulse handles the dialog's Cancel; then, as in a modal dialog's loop, every
                // event is processed (the other windows take no input meanwhile), so that the
                // windows are painted and posted calls run.
                while (!sending.endedWithin(std::chrono::milliseconds(40))) {
                    if (!progress.Pulse()) {
                        cancelled = true;
                    }
                    wxTheApp->Yield(true);
                }
                delivered = sending.result();
            }
            if (!cancelled) {
                for (const std::string& text : errors.taken()) {
                    if (shownTo != nullptr) {
                        shownTo->log(text);
                    }
                }
            }
        }
        deliveries.push_back({address, delivered   ? testDelivery::sent
                                       : cancelled ? testDelivery::cancelled
                                                   : testDelivery::notSent});
        afterEach(deliveries.back());
        if (cancelled) {
            break;
        }
    }
    return deliveries;
}
