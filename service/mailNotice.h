#pragma once

#include <list>
#include <string>

// An e-mail notice of a unit as it goes out: its subject, the system's name already before it, its
// body, and the recipients it has still to reach, in order.
struct mailNotice {
    std::string subject;
    std::string body;
    std::list<std::string> recipients;
};

// The text of the error event for a notice that none of its recipients left receives, and why:
// `The e-mail "SUBJECT" is not sent to A, B: WHY`.
std::string notSentText(const mailNotice& notice, const std::string& why);
