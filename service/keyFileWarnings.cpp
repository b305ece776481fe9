/*
 * Inspects the program key file at its path and logs a warning for each problem found, passing the
 * path and, when unusable, that text.
 */
#include "service/keyFileWarnings.h"

#include "service/serviceMessages.h"
#include "support/programKey.h"

void warnAboutProgramKeyFile(const boost::function<void(unsigned, std::list<std::string>)>& log) {
    const std::string path = programKeyPath();
    programKeyFileState state = inspectProgramKeyFile(path);
    if (state.exposed) {
        log(serviceMessage::keyFileExposed, {path});
    }
    if (!state.unusable.empty()) {
        log(serviceMessage::keyFileUnused, {path, state.unusable});
    }
}
