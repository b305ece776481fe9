/*
 * Builds the text of the not-sent error event from a notice's subject, its remaining recipients
 * and the reason.
 */
#include "service/mailNotice.h"

std::string notSentText(const mailNotice& notice, const std::string& why) {
    std::string text = "The e-mail \"" + notice.subject + "\" is not sent to ";
    // Empty only before the first name.
    const char* separator = "";
    for (const std::string& recipient : notice.recipients) {
        text += separator + recipient;
        separator = ", ";
    }
    return text + ": " + why;
}
