#pragma once

#include "mail/mailer.h"

#include <atomic>
#include <mutex>
#include <string>

// The part of mail delivery that needs libcurl and mimetic: a library of ours, loaded when the
// first mail goes out. A service that sends no mail then never maps them nor sets libcurl up, and
// starts sooner. Used from every unit thread at once.
//
// The library is loaded long after the program started, perhaps after a new build was installed
// beside it, or while its folder is being replaced. The library of the program's own build found
// at the start is kept open and loaded when its path names another file by then; without one, a
// load that fails is tried again by the next mail. Only a library of the program's own build, with
// the very bytes the build made, is ever loaded: a file the loader could not map whole (cut short,
// damaged, or built for another machine) is refused before it is loaded. Once one is loaded it
// stays for the life of the process.
class mailStack {
public:
    // Checks the library at the path now and keeps it open when it is the mail stack built
    // together with this program (mailStackBuildId, mailStackDigest).
    explicit mailStack(const std::string& libraryPath);
    ~mailStack();
    mailStack(const mailStack&) = delete;
    mailStack& operator=(const mailStack&) = delete;

    // A new SMTP mailer that the caller deletes. When the library cannot be loaded, a mailer whose
    // every send fails and tells its error logger why this load failed.
    mailer* newMailer();

private:
    typedef mailer* (*factoryFunction)();

    // Loads the library; on failure returns why and leaves nothing loaded.
    std::string load();
    // Loads the library open at fd by the name given, which must name that file; on failure
    // returns why, as a phrase that starts with "it".
    std::string loadFrom(int fd, const std::string& name);

    const std::string path;
    // The library of this build that lay at the path when the stack was made; -1 when none did.
    int kept;
    std::mutex loading;
    std::atomic<factoryFunction> factory;
};

// The file name of the mail stack, beside the programs.
extern const char* const mailStackFileName;
// The build id of the mail stack built together with this program, and the digest of what the
// loader reads of it (loadedBytesDigest, in hex), written by the build.
extern const char mailStackBuildId[];
extern const char mailStackDigest[];
// The mail stack beside the running program; the first call checks and keeps its library.
mailStack& programMailStack();
