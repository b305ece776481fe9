#pragma once

#include "mail/mailer.h"

#include <mutex>
#include <string>

// The part of mail delivery that needs libcurl and mimetic: a library of ours, loaded when the
// first mail goes out. A service that sends no mail then never maps them nor sets libcurl up, and
// starts sooner. Used from every unit thread at once.
class mailStack {
public:
    explicit mailStack(const std::string& libraryPath);
    mailStack(const mailStack&) = delete;
    mailStack& operator=(const mailStack&) = delete;

    // A new SMTP mailer that the caller deletes. When the library cannot be loaded, a mailer whose
    // every send fails and tells its error logger why.
    mailer* newMailer();

private:
    void load();

    const std::string path;
    std::once_flag loading;
    mailer* (*factory)();
    std::string failure;
};

// The file name of the mail stack, beside the programs.
extern const char* const mailStackFileName;
// The mail stack beside the running program.
mailStack& programMailStack();
