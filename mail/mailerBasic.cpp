/*
 * Stores each setter's arguments in the protected fields that the sending classes read; substitute
 * rewrites the stored subject and body in place through the varSubst support code.
 */
#include "mail/mailerBasic.h"

#include "support/varSubst.h"

// The logger is null and the port zero until setErrorLogger and setServer are called; the strings,
// the list and the check start empty.
mailerBasic::mailerBasic() : errorLogger(nullptr), port(0) {}

void mailerBasic::setErrorLogger(mailErrorLogger* logger) {
    errorLogger = logger;
}

void mailerBasic::setServer(const std::string& h, int p, const std::string& u,
                            const std::string& pw, const std::string& s) {
    server = h;
    port = p;
    username = u;
    password = pw;
    sender = s;
}

void mailerBasic::setRecipient(const std::string& r) {
    recipient = r;
}

void mailerBasic::setMessage(const std::string& s, const std::string& b) {
    subject = s;
    body = b;
}

namespace {

void substituteIn(std::string& text, const std::map<std::string, std::string>& variables) {
    varSubstFn substitution(new varSubstitutionMap(&variables));
    try {
        substitution.apply(text);
    } catch (const varSubstException&) {
        // What was replaced stays replaced; the rest of the text is left as it was.
    }
}

} // namespace

void mailerBasic::substitute(const std::map<std::string, std::string>& variables) {
    // Each text catches its own substitution error, so a failure in the subject still lets the
    // body be substituted.
    substituteIn(subject, variables);
    substituteIn(body, variables);
}

void mailerBasic::setAttachments(const std::list<mailAttachment>& list) {
    attachments = list;
}

void mailerBasic::setAbandonCheck(const abandonFunction& check) {
    abandonCheck = check;
}
