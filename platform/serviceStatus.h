#pragma once

#include <cstdint>

// What a service reports about itself to the service control stand-in, and the codes both sides
// use. The values are the ones the service control manager's clients know.
struct serviceStatus {
    std::uint32_t serviceType;
    std::uint32_t currentState;
    std::uint32_t controlsAccepted;
    std::uint32_t win32ExitCode;
    std::uint32_t serviceSpecificExitCode;
    std::uint32_t checkPoint;
    std::uint32_t waitHint;
};

// An own-process service together with the share-process bit.
constexpr std::uint32_t serviceTypeWin32 = 0x30;

namespace serviceState {
constexpr std::uint32_t stopped = 1;
constexpr std::uint32_t startPending = 2;
constexpr std::uint32_t stopPending = 3;
constexpr std::uint32_t running = 4;
constexpr std::uint32_t continuePending = 5;
constexpr std::uint32_t pausePending = 6;
constexpr std::uint32_t paused = 7;
} // namespace serviceState

namespace serviceControl {
constexpr std::uint32_t stop = 1;
constexpr std::uint32_t interrogate = 4;
constexpr std::uint32_t shutdown = 5;
constexpr std::uint32_t paramChange = 6;
} // namespace serviceControl

// Bits of serviceStatus::controlsAccepted.
namespace serviceAccept {
constexpr std::uint32_t stop = 1;
constexpr std::uint32_t pauseContinue = 2;
constexpr std::uint32_t shutdown = 4;
constexpr std::uint32_t paramChange = 8;
} // namespace serviceAccept

// Exit codes in serviceStatus::win32ExitCode.
namespace serviceExitCode {
constexpr std::uint32_t success = 0;
// The service failed; serviceSpecificExitCode tells how.
constexpr std::uint32_t serviceSpecific = 1066;
// The service's main function ended without reporting that it stopped.
constexpr std::uint32_t processAborted = 1067;
} // namespace serviceExitCode

// "RUNNING", "STOPPED", ...; "UNKNOWN" for a value outside the states.
const char* serviceStateName(std::uint32_t state);
