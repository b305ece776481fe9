#pragma once

#include "mail/mailerBasic.h"
#include "mail/transferLimits.h"

#include <cstddef>
#include <iosfwd>

// Delivers over SMTP through libcurl, making up to `attempts` transfers of one composed message.
// Each failed transfer is reported to the error logger. With a user name the session must be
// encrypted (STARTTLS) and the server's certificate and host name verified before the login;
// the environment variable QV_CA_FILE, when set, names the trusted certificates in place of the
// system's store. A session refused for want of STARTTLS or of a trusted certificate is reported
// with what happened and what to do.
class mailerCURLWrapper : public mailerBasic {
public:
    mailerCURLWrapper();

    void setAttempts(int count);
    // Replaces the default bounds of each transfer attempt.
    void setTransferLimits(const transferLimits& limits);

    // Composes the message once and transfers it until one attempt succeeds or all have
    // failed; with fewer than one attempt nothing is sent and nothing reported. Once the abandon
    // check gives a reason, the attempt under way fails, reported with that reason in place of
    // libcurl's words, and no other is made.
    bool send() override;

    // Writes the whole MIME message, lines ending in CR LF.
    void composeMessage(std::ostream& out) const;
    // One SMTP session that sends the whole message from its first byte.
    bool transfer(std::istream& message, const std::string& url);
    static size_t readCallback(char* buffer, size_t size, size_t count, void* message);

private:
    // Why the sending is given up; empty while it goes on.
    std::string abandoned() const;

    int attempts;
    transferLimits limits;
};
