/*
 * Writes change records into a request's buffer and reads them back, in the layout described in
 * the header. writeChangeRecords lays records end to end and gives the last a next-offset of 0;
 * changeRecordReader follows those offsets, stopping at a zero offset or at anything that would
 * run past the completed byte count.
 */
#include "platform/changeRecords.h"

#include <cstdint>
#include <cstring>

namespace {

const std::size_t headerSize = 3 * sizeof(std::uint32_t);

// Rounds up to a multiple of four: 13 becomes 16, and 12 stays 12.
std::size_t roundUp(std::size_t size) {
    return (size + 3) & ~std::size_t(3);
}

void putWord(char* at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

std::uint32_t getWord(const char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

// A five-byte name takes 12 + 5 = 17 bytes, rounded up to 20.
std::size_t changeRecordSize(const std::string& name) {
    return roundUp(headerSize + name.size());
}

std::size_t writeChangeRecords(const std::vector<changeRecord>& records, char* buffer) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const changeRecord& record = records[i];
        std::size_t size = changeRecordSize(record.name);
        char* at = buffer + offset;
        // Zeroing first leaves the padding bytes defined.
        std::memset(at, 0, size);
        putWord(at, i + 1 < records.size() ? static_cast<std::uint32_t>(size) : 0);
        putWord(at + 4, static_cast<std::uint32_t>(record.action));
        putWord(at + 8, static_cast<std::uint32_t>(record.name.size()));
        std::memcpy(at + headerSize, record.name.data(), record.name.size());
        offset += size;
    }
    return offset;
}

changeRecordReader::changeRecordReader(const char* buffer, std::size_t bytes)
    : buffer(buffer), bytes(bytes), offset(0), done(bytes == 0) {}

bool changeRecordReader::next(changeRecord& record) {
    if (done || bytes - offset < headerSize) {
        done = true;
        return false;
    }
    const char* at = buffer + offset;
    std::uint32_t nextOffset = getWord(at);
    std::uint32_t length = getWord(at + 8);
    // A name running past the remaining bytes ends the walk without yielding this record.
    if (length > bytes - offset - headerSize) {
        done = true;
        return false;
    }
    record.action = static_cast<changeAction>(getWord(at + 4));
    record.name.assign(at + headerSize, length);
    // An offset beyond the remaining bytes ends the walk after this record.
    if (nextOffset == 0 || nextOffset > bytes - offset) {
        done = true;
    } else {
        offset += nextOffset;
    }
    return true;
}
