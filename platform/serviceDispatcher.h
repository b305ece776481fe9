#pragma once

#include "platform/serviceStatus.h"

#include <cstdint>
#include <string>

// The service control stand-in. The program runs in the foreground, as systemd starts a simple
// service: the dispatcher runs the service's main function on a new thread (the service thread)
// and turns signals into controls on the calling thread: SIGTERM and SIGINT stop, SIGHUP is a
// parameter change, SIGUSR1 an interrogation. Reported states go to the status file; the pid file
// stays locked while the dispatcher runs, so that a second instance refuses to start, and is
// removed when it returns.

typedef void (*serviceMainFunction)(int argc, char** argv);
typedef void (*serviceControlHandler)(std::uint32_t control);

struct serviceDispatcherRecord;
typedef serviceDispatcherRecord* serviceStatusHandle;

// Runs the installed service until it reports that it stopped and its main function has
// returned. One dispatcher runs at a time in a process. Call it on the main thread before any other
// thread exists: it blocks the control signals for the whole process, and they stay blocked after
// it returns, so that a late signal cannot end the process with its default action while it shuts
// down.
//
// Controls reach the handler one at a time on the calling thread. Stop and parameter change are
// held until the service reports that it runs, and dropped when it does not accept them;
// interrogation is passed as soon as a handler is registered.
//
// Returns the process exit code: 0 when the service reported that it stopped with exit code 0;
// 1 when it stopped with another exit code or its main function returned without reporting
// stopped; 2 when it could not be started (unknown name, run folder unusable, another instance
// running), with the reason on standard error.
int runServiceDispatcher(const std::string& serviceName, serviceMainFunction serviceMain);

// Blocks the control signals for the whole process. Call it first thing in main, before any
// start-up work: a control that comes meanwhile then waits for the dispatcher instead of ending
// the process with the signal's default action.
void blockServiceControlSignals();

// Registers the control handler of the service that the running dispatcher started. Null when no
// dispatcher runs that service.
serviceStatusHandle registerServiceCtrlHandler(const std::string& serviceName,
                                               serviceControlHandler handler);

// Reports the service's status: writes the status file and wakes the dispatcher. Callable from
// any thread; false when the handle is not the running dispatcher's or the file was not written.
bool setServiceStatus(serviceStatusHandle handle, const serviceStatus& status);
