#pragma once

#include "mail/mailAttachment.h"
#include "mail/mailErrorLogger.h"

#include <boost/function.hpp>
#include <list>
#include <map>
#include <string>

// Sends one message to one recipient. Every setter replaces what an earlier call stored, so one
// mailer may be filled and sent several times.
class mailer {
public:
    // Asked while sending whether to give the sending up: an empty answer lets it go on, any
    // other says why it is given up.
    typedef boost::function<std::string()> abandonFunction;

    virtual void setErrorLogger(mailErrorLogger* logger) = 0;
    virtual void setServer(const std::string& host, int port, const std::string& username,
                           const std::string& password, const std::string& sender) = 0;
    virtual void setRecipient(const std::string& recipient) = 0;
    virtual void setMessage(const std::string& subject, const std::string& body) = 0;
    virtual void substitute(const std::map<std::string, std::string>& variables) = 0;
    virtual void setAttachments(const std::list<mailAttachment>& attachments) = 0;
    // Asked again and again while sending, from the sending thread: once it answers with a reason
    // (its thread is to stop), the attempt under way is abandoned, its failure is reported with
    // that reason, and no further attempt is made.
    virtual void setAbandonCheck(const abandonFunction& check) = 0;
    // True when the message was delivered.
    virtual bool send() = 0;
    virtual ~mailer() {}
};
