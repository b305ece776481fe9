/*
 * Finds an identifier's text by a linear scan; with duplicate identifiers, the first entry wins.
 */
#include "platform/messageTable.h"

const char* messageTable::find(std::uint32_t id) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].id == id) {
            return entries[i].text;
        }
    }
    return nullptr;
}
