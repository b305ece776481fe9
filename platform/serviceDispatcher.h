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
// interrogation is passed as soon as a handler is registered. From the moment a stop arrives
// until the service reports that it stopped, the status file shows the stop pending, as a
// control manager shows a stop it has taken.
//
// Returns the process exit code, one of serviceExit. Why a service did not start goes to standard
// error.
int runServiceDispatcher(const std::string& serviceName, serviceMainFunction serviceMain);

// The exit codes of a process that runs a service, so that a supervisor can tell what happened.
namespace serviceExit {
// The service reported that it stopped with exit code 0.
constexpr int stopped = 0;
// The service stopped with another exit code, its main function returned without reporting
// stopped, or it could not be started for a reason of its own (an unknown name, no means to
// wait for controls).
constexpr int failed = 1;
// Another instance holds the pid file: the service runs already.
constexpr int alreadyRunning = 2;
// The pid file or its folder cannot be created, opened, locked or written.
constexpr int pidFileUnusable = 3;
// The program was given arguments, which it does not take (EX_USAGE of <sysexits.h>).
constexpr int usage = 64;
} // namespace serviceExit

// Blocks the control signals for the whole process. Call it first thing in main, before any
// start-up work: a control that comes meanwhile then waits for the dispatcher instead of ending
// the process with the signal's default action.
void blockServiceControlSignals();

// Registers the control handler of the service that the running dispatcher started. Null when no
// dispatcher runs that service.
serviceStatusHandle registerServiceCtrlHandler(const std::string& serviceName,
                                               serviceControlHandler handler);

// Reports the service's status: writes the status file and wakes the dispatcher. Callable from
// any thread. False when the handle is not the running dispatcher's (errno EINVAL) or the file was
// not written (errno says why); the dispatcher goes by the status all the same.
bool setServiceStatus(serviceStatusHandle handle, const serviceStatus& status);
