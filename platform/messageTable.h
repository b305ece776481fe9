#pragma once

#include <cstddef>
#include <cstdint>

// A program's message table: the texts of the events it reports, by identifier. Texts refer to
// insertion strings as %1, %2, ...; "%%" stands for "%".
struct messageTableEntry {
    std::uint32_t id;
    const char* text;
};

struct messageTable {
    const messageTableEntry* entries;
    std::size_t count;

    // The text of the identifier, or null when the table has none.
    const char* find(std::uint32_t id) const;
};
