#include "platform/serviceDispatcher.h"

#include "platform/controlSignals.h"
#include "platform/pidFileLock.h"
#include "platform/serviceFiles.h"
#include "platform/threadBody.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

struct serviceDispatcherRecord {
    std::mutex lock;
    bool active = false;
    std::string name;
    std::string statusPath;
    serviceControlHandler handler = nullptr;
    serviceStatusRecord last = {};
    // Whether the service itself has reported anything yet.
    bool reported = false;
    // A stop has been taken and not yet handled: the status file shows it pending, whatever the
    // service reports meanwhile, until the service reports that it stopped.
    bool stopTaken = false;
    bool serviceEnded = false;
    int wakeFd = -1;
};

namespace {

serviceDispatcherRecord dispatcher;

// A snapshot of what the control loop decides on, taken under the lock.
struct dispatcherView {
    serviceControlHandler handler;
    serviceStatus status;
    bool reported;
    bool serviceEnded;
};

dispatcherView view() {
    std::lock_guard<std::mutex> guard(dispatcher.lock);
    return {dispatcher.handler, dispatcher.last.status, dispatcher.reported,
            dispatcher.serviceEnded};
}

void wake() {
    std::uint64_t one = 1;
    ssize_t written = write(dispatcher.wakeFd, &one, sizeof one);
    (void)written; // A full counter still wakes the loop.
}

bool hasStopped(const dispatcherView& v) {
    return v.reported && v.status.currentState == serviceState::stopped;
}

// Writes the status file from the last report, as a taken stop shows it; the lock is held.
bool writeStatus() {
    serviceStatusRecord shown = dispatcher.last;
    if (dispatcher.stopTaken && shown.status.currentState != serviceState::stopped) {
        shown.status.currentState = serviceState::stopPending;
        shown.status.controlsAccepted = 0;
    }
    return writeServiceStatusFile(dispatcher.statusPath, shown);
}

// Shows the stop as pending from the moment it arrives, before the handler runs: sc and a script
// that waits for the end learn at once that the service is on its way out, while its units take
// their time to end.
void takeStop() {
    std::lock_guard<std::mutex> guard(dispatcher.lock);
    if (!dispatcher.stopTaken && !dispatcher.serviceEnded &&
        !(dispatcher.reported && dispatcher.last.status.currentState == serviceState::stopped)) {
        dispatcher.stopTaken = true;
        writeStatus();
    }
}

// A stop the service does not accept is dropped: the file shows the service's own report again.
void dropStop() {
    std::lock_guard<std::mutex> guard(dispatcher.lock);
    if (dispatcher.stopTaken) {
        dispatcher.stopTaken = false;
        writeStatus();
    }
}

bool isStop(std::uint32_t control) {
    return control == serviceControl::stop || control == serviceControl::shutdown;
}

std::uint32_t acceptBit(std::uint32_t control) {
    switch (control) {
    case serviceControl::stop:
        return serviceAccept::stop;
    case serviceControl::shutdown:
        return serviceAccept::shutdown;
    case serviceControl::paramChange:
        return serviceAccept::paramChange;
    default:
        return 0;
    }
}

std::uint32_t controlOf(std::uint32_t signal) {
    switch (signal) {
    case SIGHUP:
        return serviceControl::paramChange;
    case SIGUSR1:
        return serviceControl::interrogate;
    default:
        return serviceControl::stop;
    }
}

// Hands the pending controls to the handler while the service can take them. Stops at the first
// one that must wait for the service.
void deliver(std::deque<std::uint32_t>& controls) {
    while (!controls.empty()) {
        dispatcherView v = view();
        if (v.handler == nullptr || v.serviceEnded || hasStopped(v)) {
            return;
        }
        std::uint32_t control = controls.front();
        if (control != serviceControl::interrogate) {
            if (!v.reported || v.status.currentState == serviceState::startPending) {
                return;
            }
            if ((v.status.controlsAccepted & acceptBit(control)) == 0) {
                controls.pop_front();
                if (isStop(control)) {
                    dropStop();
                }
                continue;
            }
        }
        controls.pop_front();
        v.handler(control);
    }
}

// Closes a descriptor when it goes.
class descriptor {
public:
    explicit descriptor(int fd) : fd(fd) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
    int fd;
};

} // namespace

int runServiceDispatcher(const std::string& serviceName, serviceMainFunction serviceMain) {
    if (!isKnownService(serviceName)) {
        std::fprintf(stderr, "No service named \"%s\" is installed.\n", serviceName.c_str());
        return serviceExit::failed;
    }
    pidFileLock lock;
    switch (lock.acquire(serviceName)) {
    case pidFileLock::heldByAnother:
        return serviceExit::alreadyRunning;
    case pidFileLock::unusable:
        return serviceExit::pidFileUnusable;
    case pidFileLock::locked:
        break;
    }

    blockServiceControlSignals();
    sigset_t controls = serviceControlSignalSet();
    descriptor signals(signalfd(-1, &controls, SFD_CLOEXEC));
    descriptor wakeup(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (signals.fd < 0 || wakeup.fd < 0) {
        std::fprintf(stderr, "%s: cannot wait for controls: %s\n", serviceName.c_str(),
                     std::strerror(errno));
        return serviceExit::failed;
    }

    {
        std::lock_guard<std::mutex> guard(dispatcher.lock);
        dispatcher.active = true;
        dispatcher.name = serviceName;
        dispatcher.statusPath = serviceStatusFile(serviceName);
        dispatcher.handler = nullptr;
        dispatcher.reported = false;
        dispatcher.stopTaken = false;
        dispatcher.serviceEnded = false;
        dispatcher.wakeFd = wakeup.fd;
        // As the control manager does, show the service as starting until it reports.
        dispatcher.last = {{serviceTypeWin32, serviceState::startPending, 0, 0, 0, 0, 0}, 0};
        writeStatus();
    }

    std::thread serviceThread([&serviceName, serviceMain] {
        runThreadBody([&serviceName, serviceMain] {
            std::string argument0 = serviceName;
            char* argv[] = {argument0.data(), nullptr};
            serviceMain(1, argv);
        });
        {
            std::lock_guard<std::mutex> guard(dispatcher.lock);
            dispatcher.serviceEnded = true;
        }
        wake();
    });

    std::deque<std::uint32_t> pending;
    for (;;) {
        deliver(pending);
        dispatcherView v = view();
        if (v.serviceEnded || hasStopped(v)) {
            break;
        }
        pollfd waits[2] = {{signals.fd, POLLIN, 0}, {wakeup.fd, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            continue;
        }
        if (waits[0].revents & POLLIN) {
            signalfd_siginfo info;
            if (read(signals.fd, &info, sizeof info) == sizeof info) {
                const std::uint32_t control = controlOf(info.ssi_signo);
                if (isStop(control)) {
                    takeStop();
                }
                pending.push_back(control);
            }
        }
        if (waits[1].revents & POLLIN) {
            std::uint64_t count;
            ssize_t drained = read(wakeup.fd, &count, sizeof count);
            (void)drained;
        }
    }
    serviceThread.join();

    std::lock_guard<std::mutex> guard(dispatcher.lock);
    int exitCode;
    if (dispatcher.reported && dispatcher.last.status.currentState == serviceState::stopped) {
        exitCode = dispatcher.last.status.win32ExitCode == serviceExitCode::success
                       ? serviceExit::stopped
                       : serviceExit::failed;
    } else {
        dispatcher.last.status = {
            serviceTypeWin32, serviceState::stopped, 0, serviceExitCode::processAborted, 0, 0, 0};
        writeStatus();
        exitCode = serviceExit::failed;
    }
    dispatcher.active = false;
    dispatcher.handler = nullptr;
    dispatcher.wakeFd = -1;
    return exitCode;
}

void blockServiceControlSignals() {
    sigset_t controls = serviceControlSignalSet();
    pthread_sigmask(SIG_BLOCK, &controls, nullptr);
}

serviceStatusHandle registerServiceCtrlHandler(const std::string& serviceName,
                                               serviceControlHandler handler) {
    std::lock_guard<std::mutex> guard(dispatcher.lock);
    if (!dispatcher.active || serviceName != dispatcher.name) {
        return nullptr;
    }
    dispatcher.handler = handler;
    return &dispatcher;
}

bool setServiceStatus(serviceStatusHandle handle, const serviceStatus& status) {
    bool written;
    int error;
    {
        std::lock_guard<std::mutex> guard(dispatcher.lock);
        if (handle != &dispatcher || !dispatcher.active) {
            errno = EINVAL;
            return false;
        }
        dispatcher.last.status = status;
        ++dispatcher.last.reports;
        dispatcher.reported = true;
        written = writeStatus();
        error = errno;
    }
    wake();
    errno = error;
    return written;
}
