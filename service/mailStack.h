#pragma once

#include "mail/mailer.h"

#include <atomic>
#include <mutex>
#include <string>

// The part of mail delivery that needs libcurl and mimetic: a library of ours, loaded when the
// first mail goes out. A service that sends no mail then never maps them nor sets libcurl up, and
// starts sooner. Used from every unit thread at once.
//
// The library is loaded long after the program started, perhaps while its folder is being
// replaced: a load that fails is tried again by the next mail, and only a library of the
// program's own build is used. A file the loader could not map whole (cut short, or built for
// another machine) is refused before it is loaded. Once one is loaded it stays for the life of the
// process.
class mailStack {
public:
    // The library must be the mail stack built together with this program (mailStackBuildId).
    explicit mailStack(const std::string& libraryPath);
    mailStack(const mailStack&) = delete;
    mailStack& operator=(const mailStack&) = delete;

    // A new SMTP mailer that the caller deletes. When the library cannot be loaded, a mailer whose
    // every send fails and tells its error logger why this load failed.
    mailer* newMailer();

private:
    typedef mailer* (*factoryFunction)();

    // Loads the library; on failure returns why and leaves nothing loaded.
    std::string load();

    const std::string path;
    std::mutex loading;
    std::atomic<factoryFunction> factory;
};

// The file name of the mail stack, beside the programs.
extern const char* const mailStackFileName;
// The build id of the mail stack built together with this program, written by the build.
extern const char mailStackBuildId[];
// The mail stack beside the running program.
mailStack& programMailStack();
