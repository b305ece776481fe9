#pragma once

#include "mail/mailErrorLogger.h"
#include "mail/mailer.h"
#include "xmlconfig/xmlElement.h"

#include <string>

// Holds the mail settings of the configuration's root element and makes, on every call, a new
// mailer ready to be given a message and a recipient; the caller deletes it.
class mailerCreator {
public:
    // Reads the root element now and never again.
    mailerCreator(mailErrorLogger* errorLogger, const xmlElement& root);

    mailer* operator()() const;

private:
    mailErrorLogger* errorLogger;
    std::string server;
    int port;
    std::string username;
    std::string password;
    std::string sender;
};
