#include "service/serviceSupport.h"

#include "crashreport/crashGuard.h"
#include "platform/debugOutput.h"
#include "platform/serviceFiles.h"
#include "platform/uncaughtCall.h"
#include "service/asyncWrapper.h"
#include "service/serviceMessages.h"
#include "service/serviceSupportImpl.h"

#include <boost/bind/bind.hpp>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <wx/app.h>
#include <wx/init.h>

namespace {

// The host whose dispatcher runs: the service's main function and the control handler are called
// without a context and find it here.
serviceSupport::impl* runningHost = nullptr;

// Thrown by the last task the host queues: it leaves the queue's endless run, so the service
// thread ends before the queue goes.
struct endOfService {};

void endServiceThread() {
    throw endOfService();
}

} // namespace

serviceSupport::serviceSupport(const std::string& name, factoryType factory)
    : pimpl(new impl(name, factory)) {}

serviceSupport::~serviceSupport() {}

int serviceSupport::run() {
    return pimpl->run();
}

serviceSupport::impl::impl(const std::string& name, factoryType factory)
    : serviceName(name), factory(factory), eventSource(nullptr), status(), statusHandle(nullptr) {
    registerEventLogSource();
}

serviceSupport::impl::~impl() {
    if (eventSource != nullptr && !deregisterEventSource(eventSource)) {
        outputDebugString("Logging subsystem deinitialization failed.");
    }
    // A service object that still runs stops its work as it goes; whatever it queues then must
    // find the queue still there.
    serviceObject.reset();
}

int serviceSupport::impl::run() {
    mainBody = boost::bind(&impl::serviceMain, this);
    runningHost = this;
    int exitCode = runServiceDispatcher(serviceName, &serviceMainFunctionTrampoline);
    runningHost = nullptr;
    return exitCode;
}

void serviceSupport::impl::serviceMainFunctionTrampoline(int argc, char** argv) {
    class app : public wxAppConsole {
    public:
        explicit app(const boost::function<void()>& body) : body(body) {}
        ~app() override {}
        bool OnInit() override {
            // The toolkit's entry would catch an exception that leaves the body, after the crash
            // guard has gone with the unwound stack.
            callUncaught(body);
            return false;
        }

    private:
        boost::function<void()> body;
    };

    // In a process that already runs the toolkit (a test program), the toolkit's entry neither
    // initialises nor cleans up, and its application object must come back afterwards.
    wxAppConsole* previous = wxApp::GetInstance();
    app* instance = new app(runningHost->mainBody);
    wxApp::SetInstance(instance);
    wxEntry(argc, argv);
    if (wxApp::GetInstance() == instance) {
        wxApp::SetInstance(previous);
        delete instance;
    }
}

void serviceSupport::impl::serviceMain() {
    // Every crash of the process from here on ends in a report to crashpost.
    crashGuard crashReports;
    {
        std::lock_guard<std::mutex> guard(statusLock);
        status = {serviceTypeWin32,
                  serviceState::startPending,
                  serviceAccept::stop | serviceAccept::shutdown | serviceAccept::paramChange,
                  serviceExitCode::success,
                  0,
                  0,
                  0};
    }
    boost::function<void(boost::function<void()>)> poster = taskQueue.poster();
    statusHandle = registerServiceCtrlHandler(serviceName, &controlHandler);
    if (statusHandle == nullptr) {
        logEvent(eventType::error, serviceMessage::frameworkInitFailed);
        return;
    }
    try {
        using boost::placeholders::_1;
        using boost::placeholders::_2;
        typedef boost::function<void(std::string)> textLog;
        typedef boost::function<void(unsigned, std::list<std::string>)> eventLog;
        serviceCallbacks callbacks;
        callbacks.post = poster;
        callbacks.logError = context::wrap(textLog(boost::bind(&impl::logError, this, _1)), poster);
        callbacks.logWarning =
            context::wrap(textLog(boost::bind(&impl::logWarning, this, _1)), poster);
        callbacks.logInformation =
            context::wrap(textLog(boost::bind(&impl::logInformation, this, _1)), poster);
        callbacks.log = context::wrap(eventLog(boost::bind(&impl::log, this, _1, _2)), poster);

        serviceObject = factory(callbacks);
        {
            std::lock_guard<std::mutex> guard(statusLock);
            status.currentState = serviceState::running;
        }
        report();
        // Written directly, so before anything the construction queued.
        logEvent(eventType::information, serviceMessage::startedUp);
        reportStatusFileFault();
        taskQueue.run();
    } catch (const endOfService&) {
        return;
    } catch (const std::runtime_error&) {
        logEvent(eventType::error, serviceMessage::serviceInitFailed);
        if (serviceObject) {
            return;
        }
        // The service never ran: write what its construction queued, then tell the supervisor
        // that the start failed.
        postEndOfService();
        try {
            taskQueue.run();
        } catch (const endOfService&) {
        }
        reportStopped(serviceExitCode::serviceSpecific, serviceMessage::serviceInitFailed);
        reportStatusFileFault();
    }
}

void serviceSupport::impl::controlHandler(std::uint32_t control) {
    impl* host = runningHost;
    {
        std::lock_guard<std::mutex> guard(host->statusLock);
        host->status.win32ExitCode = serviceExitCode::success;
    }
    switch (control) {
    case serviceControl::stop:
    case serviceControl::shutdown:
        host->serviceObject->setState(0);
        host->reportStopped(serviceExitCode::success, 0);
        host->reportStatusFileFault();
        host->postEndOfService();
        break;
    case serviceControl::paramChange:
        // Written directly, so before anything the reload queues.
        host->logEvent(eventType::information, serviceMessage::reloading);
        if (host->serviceObject->reload()) {
            host->report();
            host->reportStatusFileFault();
            break;
        }
        host->logEvent(eventType::error, serviceMessage::serviceInitFailed);
        host->serviceObject->setState(0);
        // A service that cannot go on has failed: the supervisor must see it.
        host->reportStopped(serviceExitCode::serviceSpecific, serviceMessage::serviceInitFailed);
        host->reportStatusFileFault();
        host->postEndOfService();
        break;
    default:
        host->report();
        host->reportStatusFileFault();
        break;
    }
}

void serviceSupport::impl::report() {
    std::lock_guard<std::mutex> guard(statusLock);
    const bool written = setServiceStatus(statusHandle, status);
    noteStatusFile(written, errno);
}

void serviceSupport::impl::reportStopped(std::uint32_t exitCode, std::uint32_t serviceExitCode) {
    std::lock_guard<std::mutex> guard(statusLock);
    status.currentState = serviceState::stopped;
    status.win32ExitCode = exitCode;
    status.serviceSpecificExitCode = serviceExitCode;
    const bool written = setServiceStatus(statusHandle, status);
    noteStatusFile(written, errno);
}

void serviceSupport::impl::noteStatusFile(bool written, int error) {
    if (written) {
        statusFileError = 0;
        statusFileFaultReported = false;
    } else {
        statusFileError = error != 0 ? error : EIO;
    }
}

void serviceSupport::impl::reportStatusFileFault() {
    int error;
    bool stopped;
    {
        std::lock_guard<std::mutex> guard(statusLock);
        if (statusFileError == 0 || statusFileFaultReported) {
            return;
        }
        statusFileFaultReported = true;
        error = statusFileError;
        stopped = status.currentState == serviceState::stopped;
    }
    log(stopped ? serviceMessage::statusFileUnwritableAtStop : serviceMessage::statusFileUnwritable,
        {serviceStatusFile(serviceName), std::strerror(error)});
}

void serviceSupport::impl::postEndOfService() {
    taskQueue.post(&endServiceThread);
}
