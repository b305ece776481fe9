#pragma once

#include "mail/mailer.h"

#include <memory>

// Passes everything to the mailer it owns and, when a delivery fails completely, adds one report
// naming sender and recipient after the wrapped mailer's own reports. A delivery abandoned on
// request gets no such report.
class mailLogger : public mailer {
public:
    // Takes ownership of the wrapped mailer.
    explicit mailLogger(mailer* wrapped);

    void setErrorLogger(mailErrorLogger* logger) override;
    void setServer(const std::string& host, int port, const std::string& username,
                   const std::string& password, const std::string& sender) override;
    void setRecipient(const std::string& recipient) override;
    void setMessage(const std::string& subject, const std::string& body) override;
    void substitute(const std::map<std::string, std::string>& variables) override;
    void setAttachments(const std::list<mailAttachment>& attachments) override;
    void setAbandonCheck(const abandonFunction& check) override;
    bool send() override;

private:
    std::unique_ptr<mailer> wrapped;
    mailErrorLogger* errorLogger;
    std::string sender;
    std::string recipient;
    abandonFunction abandonCheck;
};
