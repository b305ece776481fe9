#pragma once

#include <string>

// The service's pid file, held locked for the life of the object: a second instance cannot lock
// it and refuses to start, and sc finds the running service as the holder of that lock. Gone
// with the object: a script that signals the pid in the file never hits a process that reused
// the number after a clean stop (where the file cannot be removed, it is left empty). After a
// crash the file stays with the number, with no lock on it; the next instance takes it over.
class pidFileLock {
public:
    pidFileLock() = default;
    pidFileLock(const pidFileLock&) = delete;
    pidFileLock& operator=(const pidFileLock&) = delete;
    // Removes the file, or empties it where it cannot be removed, if it is still the one this
    // object locked; then gives up the lock.
    ~pidFileLock();

    // What acquire found.
    enum outcome {
        locked,
        // Another process holds the lock: the service runs already.
        heldByAnother,
        // The file or its folder cannot be created, opened, locked or written.
        unusable,
    };

    // Locks the service's pid file and writes this process's id into it. Unless it is locked,
    // says why on standard error: which process runs, or the file and the system's reason.
    outcome acquire(const std::string& serviceName);

private:
    // Whether the path still names the open file: an instance that stopped meanwhile may have
    // removed it, and another started since may have put a new one there.
    bool pathNamesLockedFile() const;

    std::string path;
    int fd = -1;
};
