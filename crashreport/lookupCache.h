#pragma once

#include <cstdint>

// What the symbol and line lookups found for one address.
struct addressLookup {
    // Null without a symbol; its displacement is from the address looked up.
    const char* symbolName;
    std::uint64_t symbolDisplacement;
    // Null without a line.
    const char* sourceFile;
    std::uint32_t lineNumber;
    std::uint64_t lineDisplacement;
};

// The lookups of a crash report by address, in memory set aside beforehand. Threads that run the
// same code share their return addresses, so that each address is looked up once per report
// however many threads wait at it.
namespace lookupCache {

// Forgets every lookup kept.
void clear();

// What was kept for address; null when nothing was.
const addressLookup* find(std::uint64_t address);

// Keeps a copy of found, its symbol name copied; does nothing once the room set aside is full.
void keep(std::uint64_t address, const addressLookup& found);

} // namespace lookupCache
