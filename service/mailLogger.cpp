/*
 * Wraps another mailer and passes each setting on to it. It keeps the sender, recipient, error
 * logger and abandon check for itself, so send can log a failed delivery with both addresses.
 */
#include "service/mailLogger.h"

// errorLogger starts null, so send logs no failure until setErrorLogger is called.
mailLogger::mailLogger(mailer* w) : wrapped(w), errorLogger(nullptr) {}

void mailLogger::setErrorLogger(mailErrorLogger* logger) {
    errorLogger = logger;
    wrapped->setErrorLogger(logger);
}

void mailLogger::setServer(const std::string& host, int port, const std::string& username,
                           const std::string& password, const std::string& s) {
    sender = s;
    wrapped->setServer(host, port, username, password, s);
}

void mailLogger::setRecipient(const std::string& r) {
    recipient = r;
    wrapped->setRecipient(r);
}

void mailLogger::setMessage(const std::string& subject, const std::string& body) {
    wrapped->setMessage(subject, body);
}

void mailLogger::substitute(const std::map<std::string, std::string>& variables) {
    wrapped->substitute(variables);
}

void mailLogger::setAttachments(const std::list<mailAttachment>& attachments) {
    wrapped->setAttachments(attachments);
}

void mailLogger::setAbandonCheck(const abandonFunction& check) {
    abandonCheck = check;
    wrapped->setAbandonCheck(check);
}

bool mailLogger::send() {
    bool delivered = wrapped->send();
    // A sending given up on request did not fail: the one who gave it up says what becomes of it.
    const bool abandoned = abandonCheck && !abandonCheck().empty();
    if (!delivered && !abandoned && errorLogger != nullptr) {
        errorLogger->log("Email delivery from " + sender + " to " + recipient + " failed");
    }
    return delivered;
}
