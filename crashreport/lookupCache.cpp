#include "crashreport/lookupCache.h"

#include <cstddef>
#include <cstring>

namespace {

struct entry {
    // 0 for a free place.
    std::uint64_t address;
    addressLookup found;
};

// Far more distinct addresses than the stacks of thousands of threads running the same code
// hold; a power of two, and kept at most half full so that every search ends soon.
constexpr std::size_t room = 8192;
entry entries[room];
std::size_t used = 0;
char names[512 * 1024];
std::size_t namesUsed = 0;

std::size_t placeOf(std::uint64_t address) {
    return static_cast<std::size_t>((address * 0x9e3779b97f4a7c15ULL) >> 51) & (room - 1);
}

} // namespace

void lookupCache::clear() {
    std::memset(entries, 0, sizeof entries);
    used = 0;
    namesUsed = 0;
}

const addressLookup* lookupCache::find(std::uint64_t address) {
    for (std::size_t at = placeOf(address); entries[at].address != 0; at = (at + 1) & (room - 1)) {
        if (entries[at].address == address) {
            return &entries[at].found;
        }
    }
    return nullptr;
}

void lookupCache::keep(std::uint64_t address, const addressLookup& found) {
    const std::size_t nameSize =
        found.symbolName != nullptr ? std::strlen(found.symbolName) + 1 : 0;
    if (address == 0 || 2 * (used + 1) > room || namesUsed + nameSize > sizeof names) {
        return;
    }
    std::size_t at = placeOf(address);
    while (entries[at].address != 0) {
        if (entries[at].address == address) {
            return;
        }
        at = (at + 1) & (room - 1);
    }
    entries[at] = {address, found};
    if (found.symbolName != nullptr) {
        std::memcpy(names + namesUsed, found.symbolName, nameSize);
        entries[at].found.symbolName = names + namesUsed;
        namesUsed += nameSize;
    }
    ++used;
}
