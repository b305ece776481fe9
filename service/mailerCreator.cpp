#include "service/mailerCreator.h"

#include "mail/mailerCURLWrapper.h"
#include "service/mailLogger.h"

mailerCreator::mailerCreator(mailErrorLogger* logger, const xmlElement& root)
    : errorLogger(logger), server(root.attribute("server").asString()),
      port(xmlAttribute(root.node, "port", "25").asInt()),
      username(root.attribute("username").asString()),
      password(root.attribute("password").asString()), sender(root.attribute("sender").asString()) {
}

mailer* mailerCreator::operator()() const {
    mailer* m = new mailLogger(new mailerCURLWrapper);
    m->setErrorLogger(errorLogger);
    m->setServer(server, port, username, password, sender);
    return m;
}
