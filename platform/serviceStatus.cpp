/*
 * Maps a serviceState value to the upper-case name that the status file's state line carries after
 * the number; any other value gives "UNKNOWN".
 */
#include "platform/serviceStatus.h"

const char* serviceStateName(std::uint32_t state) {
    switch (state) {
    case serviceState::stopped:
        return "STOPPED";
    case serviceState::startPending:
        return "START_PENDING";
    case serviceState::stopPending:
        return "STOP_PENDING";
    case serviceState::running:
        return "RUNNING";
    case serviceState::continuePending:
        return "CONTINUE_PENDING";
    case serviceState::pausePending:
        return "PAUSE_PENDING";
    case serviceState::paused:
        return "PAUSED";
    default:
        return "UNKNOWN";
    }
}
