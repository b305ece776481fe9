#pragma once

class mailer;

// The one name the mail stack library offers: a function that makes a new SMTP mailer with its
// default attempt count, which the caller deletes.
const char* const mailStackEntryName = "qvNewSmtpMailer";
extern "C" mailer* qvNewSmtpMailer();
