#pragma once

#include "mail/mailer.h"

// Stores what the setters give it; the ways of sending derive from it.
class mailerBasic : public mailer {
public:
    mailerBasic();

    // The logger, when set, must outlive every send of this mailer.
    void setErrorLogger(mailErrorLogger* logger) override;
    void setServer(const std::string& host, int port, const std::string& username,
                   const std::string& password, const std::string& sender) override;
    void setRecipient(const std::string& recipient) override;
    void setMessage(const std::string& subject, const std::string& body) override;
    // Replaces variables in the subject, then in the body. A text with a variable that the map
    // lacks, or a malformed one, keeps what was replaced before it; no error is reported.
    void substitute(const std::map<std::string, std::string>& variables) override;
    void setAttachments(const std::list<mailAttachment>& attachments) override;
    void setAbandonCheck(const abandonFunction& check) override;

protected:
    // Null: failures are reported to nobody.
    mailErrorLogger* errorLogger;
    std::string server;
    int port;
    // Empty: no login.
    std::string username;
    std::string password;
    std::string sender;
    std::string recipient;
    std::string subject;
    std::string body;
    std::list<mailAttachment> attachments;
    // Empty: sending is never abandoned.
    abandonFunction abandonCheck;
};
