/*
 * Builds the Date and Message-ID values and folds one header field into lines. messageDate formats
 * local time with fixed English names, newMessageId joins four random hex words with the sender's
 * domain, and foldedField breaks before whitespace.
 */
#include "mail/messageHeaderFields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

std::string messageDate(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is seconds east of UTC: 3600 gives 60 minutes, printed +0100; -16200 gives -270,
    // printed -0430.
    long offsetMinutes = local.tm_gmtoff / 60;
    char sign = offsetMinutes < 0 ? '-' : '+';
    offsetMinutes = std::labs(offsetMinutes);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[local.tm_wday], local.tm_mday, months[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, sign, offsetMinutes / 60,
                  offsetMinutes % 60);
    return text;
}

namespace {

std::string senderDomain(const std::string& sender) {
    std::string::size_type at = sender.rfind('@');
    if (at == std::string::npos) {
        return std::string();
    }
    std::string::size_type end = sender.find('>', at);
    std::string domain = sender.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    for (char c : domain) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-';
        if (!plain) {
            return std::string();
        }
    }
    return domain;
}

} // namespace

std::string newMessageId(const std::string& sender) {
    std::random_device random;
    std::string id = "<";
    char hex[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
        id += hex;
    }
    std::string domain = senderDomain(sender);
    id += "@" + (domain.empty() ? std::string("localhost") : domain) + ">";
    return id;
}

std::string foldedField(const std::string& name, const std::string& value) {
    const std::string::size_type lineLength = 78;
    std::string rest = name + ": " + value;
    std::string folded;
    // The first line never breaks right after the colon, which would leave the name alone.
    std::string::size_type earliest = name.size() + 2;
    while (rest.size() > lineLength) {
        // Searches backward from index 78, so the line written is at most 78 characters; erase
        // keeps the space, which starts the next line.
        std::string::size_type at = rest.find_last_of(" \t", lineLength);
        if (at == std::string::npos || at < earliest) {
            // No space early enough: the first one past the limit is taken, so the line runs long
            // rather than breaking inside a word.
            at = rest.find_first_of(" \t", std::max(earliest, lineLength));
            if (at == std::string::npos) {
                break;
            }
        }
        folded += rest.substr(0, at) + "\r\n";
        rest.erase(0, at);
        // Later lines begin with the kept space at index 0; breaking there would make no progress,
        // so breaks are sought from index 1.
        earliest = 1;
    }
    return folded + rest + "\r\n";
}
