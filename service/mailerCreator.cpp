/*
 * Reads the root element's mail settings once, and makes each mailer by wrapping one from the mail
 * stack in a mailLogger that is then given the logger and server.
 */
#include "service/mailerCreator.h"

#include "service/mailLogger.h"
#include "service/mailStack.h"

// A null stack means the program's own; a missing port attribute reads as 25.
mailerCreator::mailerCreator(mailErrorLogger* logger, const xmlElement& root, mailStack* s)
    : errorLogger(logger), stack(s != nullptr ? s : &programMailStack()),
      server(root.attribute("server").asString()),
      port(xmlAttribute(root.node, "port", "25").asInt()),
      username(root.attribute("username").asString()),
      password(root.attribute("password").asString()), sender(root.attribute("sender").asString()) {
}

mailer* mailerCreator::operator()() const {
    mailer* m = new mailLogger(stack->newMailer());
    m->setErrorLogger(errorLogger);
    m->setServer(server, port, username, password, sender);
    return m;
}
