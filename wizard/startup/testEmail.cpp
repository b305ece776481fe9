/*
 * Defines the subject and body of the test e-mail both graphical programs send.
 */
#include "wizard/startup/testEmail.h"

const char* const testEmailSubject = "Test email";
const char* const testEmailBody =
    "If you see this email, then the Quorvex email setup is correct.\n\n"
    "If you see this email by mistake, try contacting the sender.\n\n"
    "This is an automatically generated message.";
