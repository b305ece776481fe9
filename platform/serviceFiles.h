#pragma once

#include "platform/serviceStatus.h"

#include <string>
#include <sys/types.h>

// The files through which a running service can be found: $QV_ROOT/run/NAME.pid, locked while
// the service runs and removed when it ends by itself, and $QV_ROOT/run/NAME.status, the status
// it reported last, which stays.

// Whether the service is installed on this machine. Only installed names ever become part of a
// path, so check every name that comes from outside first.
bool isKnownService(const std::string& name);

// The paths of an installed service's files; empty for any other name.
std::string servicePidFile(const std::string& name);
std::string serviceStatusFile(const std::string& name);

// The process that holds the lock on the service's pid file, that is, the running service; 0
// when the service does not run. The holder comes from the lock itself, not from the file's
// text. Call it from another process only: closing the file here releases the caller's own
// locks on it.
pid_t serviceLockHolder(const std::string& name);

// Whether the service's pid file still names a process while none holds its lock: what a process
// that ended without its clean end (killed, crashed) leaves. A clean end removes the file, or
// empties it where it cannot be removed.
bool servicePidFileLeft(const std::string& name);

// A status file's content: the status and how many reports the service has made so far.
struct serviceStatusRecord {
    serviceStatus status;
    unsigned reports;
};

// Replaces the file as a whole, so that a reader never sees half a status. False, with errno
// telling why, when it cannot be written.
bool writeServiceStatusFile(const std::string& path, const serviceStatusRecord& record);

// False when the file cannot be read or is not a complete status; error, when given, then gets
// the errno of the failed open or read, or 0 for a file read whole that holds no complete status.
bool readServiceStatusFile(const std::string& path, serviceStatusRecord& record,
                           int* error = nullptr);

// Why a status file could not be read, from the error readServiceStatusFile gave.
std::string statusFileFault(int error);
