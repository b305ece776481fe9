#pragma once

#include "platform/messageTable.h"

#include <cstdint>

// The message table of qv_service: every text the service reports. The top two bits of an
// identifier are its severity (0 success, 1 informational, 2 warning, 3 error), the low 16 bits
// its code.
namespace serviceMessage {
constexpr std::uint32_t startedUp = 1;
constexpr std::uint32_t terminated = 2;
constexpr std::uint32_t reloading = 6;
constexpr std::uint32_t information = 300;
constexpr std::uint32_t audioReceived = 301;
constexpr std::uint32_t writableAgain = 302;
constexpr std::uint32_t warning = 0x800000C8;
constexpr std::uint32_t keyFileExposed = 0x800000C9;
constexpr std::uint32_t keyFileUnused = 0x800000CA;
constexpr std::uint32_t statusFileUnwritable = 0x800000CB;
constexpr std::uint32_t statusFileUnwritableAtStop = 0x800000CC;
constexpr std::uint32_t serviceInitFailed = 0xC0000003;
constexpr std::uint32_t frameworkInitFailed = 0xC0000004;
constexpr std::uint32_t toolkitInitFailed = 0xC0000005;
constexpr std::uint32_t error = 0xC0000064;
constexpr std::uint32_t noAudio = 0xC0000065;
constexpr std::uint32_t notWritable = 0xC0000066;
constexpr std::uint32_t configurationNotLoaded = 0xC0000067;
} // namespace serviceMessage

extern const messageTable serviceMessages;
