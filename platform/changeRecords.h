#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a change record says happened to an entry of a watched tree.
enum class changeAction : unsigned {
    added = 1,
    removed = 2,
    modified = 3,
    renamedOld = 4,
    renamedNew = 5,
};

// One change: the action and the entry's path relative to the watched directory, with "/"
// between its parts, in the process locale's encoding.
struct changeRecord {
    changeAction action;
    std::string name;
};

// The bytes a record takes in a request's buffer: a header of three 32-bit words (offset of the
// next record, 0 for the last; action; name length), the name, padding to a multiple of four.
std::size_t changeRecordSize(const std::string& name);

// Writes the records into buffer, which must hold the sum of their sizes; returns the bytes
// written.
std::size_t writeChangeRecords(const std::vector<changeRecord>& records, char* buffer);

// Walks the records that a completed request left in its buffer. Only the completed byte count
// is read, so a completion of zero bytes yields nothing, whatever an earlier one left there.
class changeRecordReader {
public:
    changeRecordReader(const char* buffer, std::size_t bytes);
    // The next record; false after the last one.
    bool next(changeRecord& record);

private:
    const char* buffer;
    std::size_t bytes;
    std::size_t offset;
    bool done;
};
