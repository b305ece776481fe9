/*
 * Scans for each ';' in turn and keeps the text between breaks when it is not empty: "a;;b;" gives
 * "a" and "b".
 */
#include "mail/recipientList.h"

std::list<std::string> splitRecipients(const std::string& text) {
    std::list<std::string> recipients;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        std::string::size_type end = text.find(';', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            recipients.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return recipients;
}
