/*
 * Pairs each serviceMessage identifier with the text the event log shows for it, and publishes the
 * pairs as serviceMessages, which the host passes to registerEventSource. In a text, %1 and %2 are
 * replaced by an event's insertion strings, in the order the caller lists them.
 */
#include "service/serviceMessages.h"

namespace {

// Each text needs as many strings as it has placeholders. For example, reportStatusFileFault
// passes two, the status file's path and strerror's text, and those fill %1 and %2 of either
// status file message.
const messageTableEntry entries[] = {
    {serviceMessage::startedUp, "Started up successfully."},
    {serviceMessage::terminated, "Terminated successfully."},
    {serviceMessage::reloading, "Reloading configuration."},
    {serviceMessage::information, "%1."},
    {serviceMessage::audioReceived, "Audio has been received in %1."},
    {serviceMessage::writableAgain, "The directory %1 is writable again."},
    {serviceMessage::warning, "Warning: %1."},
    {serviceMessage::keyFileExposed, "The key file %1 can be read or written by other users: the "
                                     "SMTP password stored with it is not protected."},
    {serviceMessage::keyFileUnused, "The key file %1 is not used: %2."},
    {serviceMessage::statusFileUnwritable,
     "The status file %1 cannot be written: %2. The service runs on, but sc cannot show its "
     "state."},
    {serviceMessage::statusFileUnwritableAtStop,
     "The status file %1 cannot be written: %2. The service has stopped, but sc cannot show how "
     "it ended."},
    {serviceMessage::serviceInitFailed, "Could not initialize the service."},
    {serviceMessage::frameworkInitFailed, "Could not initialize the service framework."},
    {serviceMessage::toolkitInitFailed, "Could not initialize the wxWidgets library."},
    {serviceMessage::error, "Error: %1."},
    {serviceMessage::noAudio, "No audio is being received in %1 (and hasn't been for %2)."},
    {serviceMessage::notWritable, "The directory %1 is not writable."},
    {serviceMessage::configurationNotLoaded, "The configuration file %1 cannot be loaded: %2."},
};

} // namespace

// The count comes from the array's own size (eighteen entries now), so adding an entry needs no
// other change here.
const messageTable serviceMessages = {entries, sizeof entries / sizeof entries[0]};
