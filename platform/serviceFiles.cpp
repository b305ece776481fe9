/*
 * Builds the run-state paths of installed services, finds which process holds a service's pid file
 * lock, and writes and parses the status file as key=value lines. Every path goes through
 * serviceFile, which gives an empty string for a name outside installedServices, so callers test
 * for an empty path before touching the file system. A status is written as one whole text through
 * replaceFile. It is read back only when every key in statusKeys parses as a number.
 */
#include "platform/serviceFiles.h"

#include "platform/fileContent.h"
#include "platform/fileCreation.h"
#include "platform/knownFolders.h"

#include <cstring>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

const char* const installedServices[] = {"Quorvel"};

// The keys readServiceStatusFile requires; a file that lacks any one of them is refused as
// incomplete.
const char* const statusKeys[] = {
    "state",           "type",       "controlsAccepted", "win32ExitCode",
    "serviceExitCode", "checkPoint", "waitHint",         "reports"};

// Far more than a status file holds.
const std::size_t longestStatusFile = 65536;

// An empty result for an unknown name keeps a name that comes from outside from ever becoming part
// of a path.
std::string serviceFile(const std::string& name, const char* extension) {
    if (!isKnownService(name)) {
        return std::string();
    }
    return runStateFolder() + "/" + name + extension;
}

} // namespace

bool isKnownService(const std::string& name) {
    for (const char* known : installedServices) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

std::string servicePidFile(const std::string& name) {
    return serviceFile(name, ".pid");
}

std::string serviceStatusFile(const std::string& name) {
    return serviceFile(name, ".status");
}

pid_t serviceLockHolder(const std::string& name) {
    std::string path = servicePidFile(name);
    if (path.empty()) {
        return 0;
    }
    // With O_NOFOLLOW, a link planted under the pid file's name fails to open and counts as no
    // holder.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 0;
    }
    // A write-lock probe over the whole file (l_start and l_len zero) makes F_GETLK report any
    // conflicting lock and its holder's pid. A lock this process holds itself is not reported, so
    // here the result is 0.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    pid_t holder = 0;
    if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
        holder = probe.l_pid;
    }
    close(fd);
    return holder;
}

bool servicePidFileLeft(const std::string& name) {
    const std::string path = servicePidFile(name);
    // A file whose lock is still held belongs to a running service and is never counted as left
    // behind.
    if (path.empty() || serviceLockHolder(name) != 0) {
        return false;
    }
    // Only whether it holds anything matters.
    const fileContent file = readFileContent(path.c_str(), 16, O_NOFOLLOW);
    return file.opened && !file.text.empty();
}

bool writeServiceStatusFile(const std::string& path, const serviceStatusRecord& record) {
    const serviceStatus& s = record.status;
    std::ostringstream text;
    text << "state=" << s.currentState << ' ' << serviceStateName(s.currentState) << '\n'
         << "type=" << s.serviceType << '\n'
         << "controlsAccepted=" << s.controlsAccepted << '\n'
         << "win32ExitCode=" << s.win32ExitCode << '\n'
         << "serviceExitCode=" << s.serviceSpecificExitCode << '\n'
         << "checkPoint=" << s.checkPoint << '\n'
         << "waitHint=" << s.waitHint << '\n'
         << "reports=" << record.reports << '\n';
    return replaceFile(path, text.str());
}

bool readServiceStatusFile(const std::string& path, serviceStatusRecord& record, int* error) {
    int ignored;
    // When no error pointer is given, fault refers to a local variable, so the code below may set
    // it without checking.
    int& fault = error != nullptr ? *error : ignored;
    // Only the file the service wrote, never what a link planted under its name points to.
    const fileContent file = readFileContent(path.c_str(), longestStatusFile, O_NOFOLLOW);
    // Set before the checks, so a file that was read whole but is incomplete gives the caller 0.
    fault = file.error;
    if (!file.opened || file.error != 0) {
        return false;
    }
    std::istringstream in(file.text);
    std::map<std::string, unsigned long> values;
    std::string line;
    while (std::getline(in, line)) {
        std::string::size_type equals = line.find('=');
        // Lines without '=' are skipped; a key that appears twice keeps its last value.
        if (equals == std::string::npos) {
            continue;
        }
        try {
            // stoul parses only the leading number, so "state=4 RUNNING" gives 4. A value with no
            // number throws, and then the whole file is refused.
            values[line.substr(0, equals)] = std::stoul(line.substr(equals + 1));
        } catch (const std::exception&) {
            return false;
        }
    }
    for (const char* key : statusKeys) {
        if (values.count(key) == 0) {
            return false;
        }
    }
    record.status.currentState = values["state"];
    record.status.serviceType = values["type"];
    record.status.controlsAccepted = values["controlsAccepted"];
    record.status.win32ExitCode = values["win32ExitCode"];
    record.status.serviceSpecificExitCode = values["serviceExitCode"];
    record.status.checkPoint = values["checkPoint"];
    record.status.waitHint = values["waitHint"];
    record.reports = values["reports"];
    return true;
}

std::string statusFileFault(int error) {
    return error != 0 ? std::strerror(error) : "it does not hold a complete status";
}
