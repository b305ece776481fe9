#pragma once

#include "mail/mailErrorLogger.h"
#include "mail/mailer.h"
#include "xmlconfig/xmlElement.h"

#include <string>

class mailStack;

// Holds the mail settings of the configuration's root element and makes, on every call, a new
// mailer ready to be given a message and a recipient; the caller deletes it.
class mailerCreator {
public:
    // Reads the root element now and never again. The mailers come from the mail stack given,
    // by default the one beside the program.
    mailerCreator(mailErrorLogger* errorLogger, const xmlElement& root, mailStack* stack = nullptr);

    mailer* operator()() const;

private:
    mailErrorLogger* errorLogger;
    mailStack* stack;
    std::string server;
    int port;
    std::string username;
    std::string password;
    std::string sender;
};
