/*
 * Exports the mail library's one entry point, which dlsym finds by name.
 */
#include "service/mailStackEntry.h"

#include "mail/mailerCURLWrapper.h"

extern "C" __attribute__((visibility("default"))) mailer* qvNewSmtpMailer() {
    return new mailerCURLWrapper;
}
