// sc: sends controls to a running service and shows its status.
//   sc control NAME paramchange|stop|interrogate
//   sc query NAME
// The service is found through the lock on its pid file, so only a service that really runs is
// ever signalled. A stop waits until the service has taken it and shows its status then. A query
// of a service that does not run shows how it ended, from its status file, and exits with 1.

#include "platform/serviceFiles.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

const int exitUsage = 2;
const int exitFailure = 1;

// How long an interrogated service may take to answer.
const std::chrono::seconds answerTime(10);

int usage() {
    std::fprintf(stderr, "usage: sc control NAME paramchange|stop|interrogate\n"
                         "       sc query NAME\n");
    return exitUsage;
}

void printStatus(const std::string& name, const serviceStatus& s) {
    std::printf("SERVICE_NAME: %s\n", name.c_str());
    std::printf("  STATE             : %u %s\n", s.currentState, serviceStateName(s.currentState));
    std::printf("  CONTROLS ACCEPTED :");
    const struct {
        std::uint32_t bit;
        const char* name;
    } accepted[] = {{serviceAccept::stop, "STOP"},
                    {serviceAccept::pauseContinue, "PAUSE_CONTINUE"},
                    {serviceAccept::shutdown, "SHUTDOWN"},
                    {serviceAccept::paramChange, "PARAMCHANGE"}};
    for (const auto& a : accepted) {
        if (s.controlsAccepted & a.bit) {
            std::printf(" %s", a.name);
        }
    }
    std::printf("\n  WIN32_EXIT_CODE   : %u\n", s.win32ExitCode);
    std::printf("  SERVICE_EXIT_CODE : %u (0x%X)\n", s.serviceSpecificExitCode,
                s.serviceSpecificExitCode);
}

// The status of the running service.
int showStatus(const std::string& name, pid_t service) {
    const std::string path = serviceStatusFile(name);
    serviceStatusRecord record;
    int error = 0;
    if (!readServiceStatusFile(path, record, &error)) {
        std::fprintf(
            stderr, "sc: %s is running (process %ld), but its status cannot be read from %s: %s.\n",
            name.c_str(), static_cast<long>(service), path.c_str(), statusFileFault(error).c_str());
        return exitFailure;
    }
    printStatus(name, record.status);
    return 0;
}

// How a service that does not run ended: stopped, with the exit codes it reported. When its last
// report was not the stopped state: that its process ended without stopping, as a service manager
// shows a service whose process died, where its pid file still holds its number; otherwise it
// ended by itself, and how is not known, as its last reports did not reach the status file.
int showEnd(const std::string& name) {
    const std::string path = serviceStatusFile(name);
    serviceStatusRecord record;
    int error = 0;
    const bool known = readServiceStatusFile(path, record, &error);
    // Started meanwhile: the status read may be the new instance's.
    if (pid_t service = serviceLockHolder(name)) {
        return showStatus(name, service);
    }
    if (!known && error == ENOENT) {
        std::fprintf(stderr, "sc: the service %s is not running.\n", name.c_str());
        return exitFailure;
    }
    if (!known) {
        std::fprintf(stderr,
                     "sc: the service %s is not running; how it ended cannot be read from %s: "
                     "%s.\n",
                     name.c_str(), path.c_str(), statusFileFault(error).c_str());
        return exitFailure;
    }
    const serviceStatus& last = record.status;
    if (last.currentState == serviceState::stopped) {
        printStatus(name, last);
        return exitFailure;
    }
    if (!servicePidFileLeft(name)) {
        std::fprintf(stderr,
                     "sc: the service %s is not running; how it ended is not known: it ended "
                     "without a crash, but its status file %s still holds an earlier report, %u "
                     "%s, as the service could not write its later ones.\n",
                     name.c_str(), path.c_str(), last.currentState,
                     serviceStateName(last.currentState));
        return exitFailure;
    }
    printStatus(name, {last.serviceType, serviceState::stopped, 0, serviceExitCode::processAborted,
                       last.serviceSpecificExitCode, 0, 0});
    std::printf("  The service did not stop cleanly: its process ended while it reported %u %s.\n",
                last.currentState, serviceStateName(last.currentState));
    return exitFailure;
}

bool sendSignal(const std::string& name, pid_t service, int signal) {
    if (kill(service, signal) != 0) {
        std::fprintf(stderr, "sc: cannot signal %s (process %ld): %s\n", name.c_str(),
                     static_cast<long>(service), std::strerror(errno));
        return false;
    }
    return true;
}

// What the service's status showed while sc waited for an answer to a control.
enum class answer {
    given,
    // The service's process ended first.
    ended,
    // Not within the answer time; readable says whether the status could be read at the end.
    none,
};

// Reads the service's status until it shows the answer, the service has ended, or the answer
// time has passed. error gets the reason of the last read that failed.
template <class Shows>
answer awaitAnswer(const std::string& name, pid_t service, Shows shows, serviceStatusRecord& now,
                   bool& readable, int& error) {
    const std::string path = serviceStatusFile(name);
    const auto deadline = std::chrono::steady_clock::now() + answerTime;
    for (;;) {
        readable = readServiceStatusFile(path, now, &error);
        if (readable && shows(now)) {
            return answer::given;
        }
        if (serviceLockHolder(name) != service) {
            return answer::ended;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return answer::none;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The service shows a stop as pending as soon as it has taken it: wait for that, so that a query
// right after this shows it too, then show the status.
int stop(const std::string& name, pid_t service) {
    const std::string path = serviceStatusFile(name);
    serviceStatusRecord now;
    int error = 0;
    bool readable = readServiceStatusFile(path, now, &error);
    if (!sendSignal(name, service, SIGTERM)) {
        return exitFailure;
    }
    std::printf("sc: stop sent to %s (process %ld).\n", name.c_str(), static_cast<long>(service));
    if (!readable) {
        std::fprintf(stderr,
                     "sc: whether %s has taken the stop cannot be shown: its status cannot be read "
                     "from %s: %s.\n",
                     name.c_str(), path.c_str(), statusFileFault(error).c_str());
        return 0;
    }
    auto taken = [](const serviceStatusRecord& r) {
        return r.status.currentState == serviceState::stopPending ||
               r.status.currentState == serviceState::stopped;
    };
    switch (awaitAnswer(name, service, taken, now, readable, error)) {
    case answer::given:
        printStatus(name, now.status);
        break;
    case answer::ended:
        // How it ended is what the query of a service that does not run shows.
        showEnd(name);
        break;
    case answer::none:
        std::fprintf(stderr,
                     "sc: %s has not taken the stop yet: it takes one control at a time, and may "
                     "still be reloading; sc query %s shows when it has.\n",
                     name.c_str(), name.c_str());
        break;
    }
    return 0;
}

// The service answers an interrogation with a fresh report; wait for it, then show it.
int interrogate(const std::string& name, pid_t service) {
    const std::string path = serviceStatusFile(name);
    serviceStatusRecord before = {};
    readServiceStatusFile(path, before);
    if (!sendSignal(name, service, SIGUSR1)) {
        return exitFailure;
    }
    auto fresh = [&](const serviceStatusRecord& r) { return r.reports != before.reports; };
    serviceStatusRecord now;
    bool readable = false;
    int error = 0;
    switch (awaitAnswer(name, service, fresh, now, readable, error)) {
    case answer::given:
        printStatus(name, now.status);
        return 0;
    case answer::ended:
        std::fprintf(stderr, "sc: %s ended before it answered the interrogation.\n", name.c_str());
        return exitFailure;
    case answer::none:
        break;
    }
    if (readable) {
        std::fprintf(stderr, "sc: %s did not answer the interrogation.\n", name.c_str());
    } else {
        std::fprintf(stderr,
                     "sc: %s did not answer the interrogation: its status cannot be read from "
                     "%s: %s.\n",
                     name.c_str(), path.c_str(), statusFileFault(error).c_str());
    }
    return exitFailure;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    std::string command = argv[1];
    std::string name = argv[2];
    bool query = command == "query" && argc == 3;
    bool control = command == "control" && argc == 4;
    if (!query && !control) {
        return usage();
    }
    if (!isKnownService(name)) {
        std::fprintf(stderr, "sc: no service named \"%s\" is installed.\n", name.c_str());
        return exitFailure;
    }
    std::string code = control ? argv[3] : "";
    if (control && code != "stop" && code != "paramchange" && code != "interrogate") {
        std::fprintf(stderr, "sc: unknown control \"%s\".\n", code.c_str());
        return usage();
    }
    pid_t service = serviceLockHolder(name);
    if (service == 0 && query) {
        return showEnd(name);
    }
    if (service == 0) {
        std::fprintf(stderr, "sc: the service %s is not running.\n", name.c_str());
        return exitFailure;
    }
    if (query) {
        return showStatus(name, service);
    }
    if (code == "interrogate") {
        return interrogate(name, service);
    }
    if (code == "stop") {
        return stop(name, service);
    }
    if (!sendSignal(name, service, SIGHUP)) {
        return exitFailure;
    }
    std::printf("sc: %s sent to %s (process %ld).\n", code.c_str(), name.c_str(),
                static_cast<long>(service));
    return 0;
}
