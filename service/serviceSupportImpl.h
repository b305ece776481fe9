#pragma once

#include "platform/eventLog.h"
#include "platform/serviceDispatcher.h"
#include "service/localContext.h"
#include "service/serviceSupport.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

class serviceSupport::impl {
public:
    // Stores both and registers the event source; a failed registration leaves the host without
    // an event log, writing to the debugger output instead.
    impl(const std::string& name, factoryType factory);
    // Deregisters the event source. The service thread has ended by then.
    ~impl();

    // See serviceSupport::run.
    int run();

    // The event log. None of them reports a failure: without an event log, the report goes to
    // the debugger output.
    void logEvent(std::uint16_t type, std::uint32_t id);
    void log(unsigned id, std::list<std::string> strings);
    void logError(std::string text);
    void logInformation(std::string text);
    void logWarning(std::string text);

private:
    static void serviceMainFunctionTrampoline(int argc, char** argv);
    static void controlHandler(std::uint32_t control);

    void registerEventLogSource();
    void serviceMain();
    // Reports the status as it stands.
    void report();
    // Reports the service as stopped with these exit codes.
    void reportStopped(std::uint32_t exitCode, std::uint32_t serviceExitCode);
    // Notes whether the report reached the status file; the lock is held.
    void noteStatusFile(bool written, int error);
    // Writes an event when the status file could not be written: once, until a report reaches
    // it again, so that an admin learns why sc shows nothing without an event at every control.
    // Its text tells a service that runs on from one that has stopped.
    void reportStatusFileFault();
    // Queues the task that ends the service thread once everything queued before has run.
    void postEndOfService();

    std::string serviceName;
    factoryType factory;
    ::eventSource* eventSource;
    // Controls change it on the main thread, the start on the service thread.
    std::mutex statusLock;
    serviceStatus status;
    // errno of the last report that did not reach the status file; 0 when it did.
    int statusFileError = 0;
    bool statusFileFaultReported = false;
    serviceStatusHandle statusHandle;
    boost::shared_ptr<service> serviceObject;
    context::localContext taskQueue;
    boost::function<void()> mainBody;
};
