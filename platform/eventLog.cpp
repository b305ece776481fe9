/*
 * Turns an event into one line and writes it out. The source's message text is looked up by
 * identifier and its %N placeholders are filled in. The source name and text are made single-line
 * by oneLineText. The entry then goes to syslog, to standard error when that is a terminal, and to
 * the log file. registerEventSource sets the process's syslog identity from the source's name, so
 * a second registration replaces the first one's identity, and deregistering closes syslog for the
 * whole process. Apart from a null source, only the append to the file decides what reportEvent
 * returns.
 */
#include "platform/eventLog.h"

#include "platform/fileCreation.h"
#include "platform/knownFolders.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

// The handle given to callers: the source's name and a reference to the caller's message table.
class eventSource {
public:
    eventSource(const std::string& name, const messageTable& messages)
        : name(name), messages(messages) {}

    // syslog keeps the pointer to its identity, so the text lives here.
    const std::string name;
    const messageTable& messages;
};

namespace {

// Every %N becomes insertion string N, "%%" becomes "%"; anything else stays as it is.
std::string formatMessage(const char* text, const std::vector<std::string>& strings) {
    std::string result;
    // For example, "Disk %1 full, 100%%" with the strings {"C"} becomes "Disk C full, 100%".
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') {
            result += *p;
        } else if (p[1] == '%') {
            result += '%';
            ++p;
        } else if (p[1] >= '1' && p[1] <= '9') {
            const char* digits = p + 1;
            unsigned number = 0;
            // Reads at most three digits: number stops growing once it reaches 100. So "%1234"
            // takes string 123 and copies the "4" as it is.
            while (*digits >= '0' && *digits <= '9' && number < 100) {
                number = number * 10 + (*digits - '0');
                ++digits;
            }
            // The first digit is 1 to 9, so number is at least 1 here. An N beyond the strings
            // keeps its "%N" text, as "%7" does with two strings.
            if (number <= strings.size()) {
                result += strings[number - 1];
            } else {
                result.append(p, digits);
            }
            // Leaves p on the last digit, so that the loop's ++p moves past it.
            p = digits - 1;
        } else {
            // A % before a non-digit is kept, and the next pass copies that character. A trailing
            // % is kept too, since p[1] is then the terminator.
            result += '%';
        }
    }
    return result;
}

// The text of an identifier that the table does not know still shows its insertion strings.
std::string eventText(const eventSource& source, std::uint32_t id,
                      const std::vector<std::string>& strings) {
    if (const char* text = source.messages.find(id)) {
        return formatMessage(text, strings);
    }
    std::string result = "No message text for this event; insertion strings:";
    for (const std::string& s : strings) {
        result += " \"" + s + "\"";
    }
    return result;
}

std::string typeName(std::uint16_t type) {
    switch (type) {
    case eventType::success:
        return "Success";
    case eventType::error:
        return "Error";
    case eventType::warning:
        return "Warning";
    case eventType::information:
        return "Information";
    default:
        // An unknown type still gets a name: 8 gives "Type8".
        return "Type" + std::to_string(type);
    }
}

int syslogPriority(std::uint16_t type) {
    switch (type) {
    case eventType::error:
        return LOG_ERR;
    case eventType::warning:
        return LOG_WARNING;
    // Success, information and any other type are logged at LOG_INFO.
    default:
        return LOG_INFO;
    }
}

std::string localTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts;
    // localtime_r fills the caller's struct, so concurrent reports do not share localtime's static
    // result.
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

bool appendLine(const std::string& line) {
    std::string folder = eventLogFolder();
    // The result is not checked: a folder that could not be made shows up as the open below
    // failing.
    createFolders(folder);
    // A link planted under the log's name is not followed: nothing but the log is written.
    int fd = open((folder + "/Application.log").c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, createdFileMode);
    if (fd < 0) {
        return false;
    }
    // One write per line: appends of other writers never land inside it.
    bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // A failed close also makes the line count as unwritten, since close can report a write error
    // that was delayed until then.
    return close(fd) == 0 && written;
}

} // namespace

eventSource* registerEventSource(const std::string& sourceName, const messageTable& messages) {
    // The caller owns the source until deregisterEventSource deletes it.
    eventSource* source = new eventSource(sourceName, messages);
    openlog(source->name.c_str(), LOG_PID, LOG_DAEMON);
    return source;
}

bool deregisterEventSource(eventSource* source) {
    if (source == nullptr) {
        return false;
    }
    closelog();
    delete source;
    return true;
}

bool reportEvent(eventSource* source, std::uint16_t type, std::uint32_t id,
                 const std::vector<std::string>& strings) {
    if (source == nullptr) {
        return false;
    }
    char hexId[16];
    // Always eight uppercase hex digits: id 3 becomes 0x00000003, 10 characters that fit into 16
    // bytes.
    std::snprintf(hexId, sizeof hexId, "0x%08X", id);
    std::string entry = typeName(type) + " " + oneLineText(source->name) + " " + hexId + " " +
                        oneLineText(eventText(*source, id, strings));
    std::string line = localTime() + " " + entry + "\n";
    // Passing the entry through "%s" keeps any % in it from being read as a conversion.
    syslog(syslogPriority(type), "%s", entry.c_str());
    if (isatty(STDERR_FILENO)) {
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return appendLine(line);
}

std::string oneLineText(const std::string& text) {
    // The Unicode line breaks beyond the control characters, as UTF-8, and their escapes.
    static const struct {
        const char* bytes;
        const char* escape;
    } unicodeBreaks[] = {{"\xE2\x80\xA8", "\\u2028"}, {"\xE2\x80\xA9", "\\u2029"}};
    std::string result;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char byte = static_cast<unsigned char>(c);
        const char* unicodeEscape = nullptr;
        std::string::size_type length = 0;
        // Each break is three bytes. Near the end, compare uses only the shorter tail, so a
        // cut-off sequence does not match.
        for (const auto& b : unicodeBreaks) {
            length = std::strlen(b.bytes);
            if (text.compare(i, length, b.bytes) == 0) {
                unicodeEscape = b.escape;
                break;
            }
        }
        // next is 0 past the end, which the C1 test rejects, so a lone trailing 0xC2 is copied as
        // it is.
        const unsigned char next = i + 1 < text.size() ? text[i + 1] : 0;
        if (unicodeEscape != nullptr) {
            result += unicodeEscape;
            // Skips the rest of the sequence; the loop's ++i takes its last byte.
            i += length - 1;
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // A C1 control character (U+0080 to U+009F, NEL among them), which a terminal may
            // take for a command as it takes ESC.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", next);
            result += escape;
            ++i;
        } else if (c == '\\') {
            result += "\\\\";
        } else if (c == '\r') {
            result += "\\r";
        } else if (c == '\n') {
            result += "\\n";
        } else if (c == '\t') {
            result += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            result += escape;
        } else {
            // Every other byte, the rest of UTF-8 included, is copied unchanged.
            result += c;
        }
    }
    return result;
}
