// The host's event log: registration of the event source and the five writing functions. Without
// an event source, every report goes to the debugger output with its own wording.

#include "platform/debugOutput.h"
#include "platform/registry.h"
#include "service/serviceMessages.h"
#include "service/serviceSupportImpl.h"
#include "support/modulePath.h"

#include <cstdint>
#include <vector>

namespace {

// The event type follows from the identifier's severity bits.
std::uint16_t eventTypeOf(std::uint32_t id) {
    switch (id >> 30) {
    case 0:
        return eventType::success;
    case 1:
        return eventType::information;
    case 2:
        return eventType::warning;
    default:
        return eventType::error;
    }
}

// Identifiers with the top bit set show as negative numbers, as a signed 32-bit value does.
std::string signedDecimal(std::uint32_t id) {
    return std::to_string(static_cast<std::int32_t>(id));
}

// Writes a text as the event of the given type and message; false when there is no event source
// or the event cannot be written. The text loses its own line end first, also for the caller's
// fallback: the texts of the service and of the mail code may end in a line feed, as a line of
// output does, and an event is one line of its own, where that end would show as an escape. Line
// breaks inside the text stay, escaped where the line is written. The insertion strings of the
// other events are names, copied as they are.
bool reportText(eventSource* source, std::uint16_t type, std::uint32_t id, std::string& text) {
    text.erase(text.find_last_not_of("\r\n") + 1);
    return source != nullptr && reportEvent(source, type, id, {text});
}

} // namespace

void serviceSupport::impl::registerEventLogSource() {
    registryKey key;
    if (key.create("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + serviceName) &&
        key.setExpandString("EventMessageFile", modulePath()) &&
        key.setDword("TypesSupported", eventType::error | eventType::information)) {
        eventSource = ::registerEventSource(serviceName, serviceMessages);
        return;
    }
    outputDebugString("Logging subsystem initialization failed. Continuing without it.");
}

void serviceSupport::impl::logEvent(std::uint16_t type, std::uint32_t id) {
    if (eventSource != nullptr && reportEvent(eventSource, type, id, {})) {
        return;
    }
    outputDebugString("Could not log message: " + signedDecimal(id) + "\n");
}

void serviceSupport::impl::log(unsigned id, std::list<std::string> strings) {
    if (eventSource != nullptr &&
        reportEvent(eventSource, eventTypeOf(id), id,
                    std::vector<std::string>(strings.begin(), strings.end()))) {
        return;
    }
    std::string joined;
    for (const std::string& s : strings) {
        if (&s != &strings.front()) {
            joined += "; ";
        }
        joined += s;
    }
    outputDebugString("Could not log message " + signedDecimal(id) + ": " + oneLineText(joined) +
                      "\n");
}

void serviceSupport::impl::logError(std::string text) {
    if (!reportText(eventSource, eventType::error, serviceMessage::error, text)) {
        outputDebugString("Could not log error: " + oneLineText(text) + "\n");
    }
}

void serviceSupport::impl::logInformation(std::string text) {
    if (!reportText(eventSource, eventType::information, serviceMessage::information, text)) {
        outputDebugString("Could not log information message: " + oneLineText(text) + "\n");
    }
}

void serviceSupport::impl::logWarning(std::string text) {
    if (!reportText(eventSource, eventType::warning, serviceMessage::warning, text)) {
        outputDebugString("Could not log warning: " + oneLineText(text) + "\n");
    }
}
