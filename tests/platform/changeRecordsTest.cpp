/*
 * Checks that change records written into a flat buffer by writeChangeRecords read back through
 * changeRecordReader in the same order, with the same actions and names. It also checks that a
 * reader never goes past the byte count it is given. Each test writes into a 1024-byte vector and
 * reads it back with readAll.
 */
#include "platform/changeRecords.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Pulls records from the start of the buffer until next finds no further whole record within
// `bytes`, copying each one into the returned vector.
std::vector<changeRecord> readAll(const char* buffer, std::size_t bytes) {
    std::vector<changeRecord> records;
    changeRecordReader reader(buffer, bytes);
    changeRecord record;
    while (reader.next(record)) {
        records.push_back(record);
    }
    return records;
}

} // namespace

TEST(changeRecords, writtenRecordsReadBackInOrder) {
    // The last record has an empty name, so a zero-length name must survive the round trip as well
    // as a nested path with a space.
    std::vector<changeRecord> records = {{changeAction::added, "a"},
                                         {changeAction::renamedOld, "sub/old name.au"},
                                         {changeAction::renamedNew, "sub/Aufnahme-\xc3\xbc.au"},
                                         {changeAction::removed, ""}};
    std::vector<char> buffer(1024);
    // The writer's length must equal the sum of each record's changeRecordSize, so the size
    // function and the written layout agree byte for byte.
    std::size_t bytes = writeChangeRecords(records, buffer.data());
    std::size_t expected = 0;
    for (const changeRecord& record : records) {
        expected += changeRecordSize(record.name);
    }
    EXPECT_EQ(expected, bytes);

    std::vector<changeRecord> read = readAll(buffer.data(), bytes);
    ASSERT_EQ(records.size(), read.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].action, read[i].action);
        EXPECT_EQ(records[i].name, read[i].name);
    }
}

TEST(changeRecords, onlyTheCompletedBytesAreRead) {
    std::vector<char> buffer(1024);
    std::size_t full = writeChangeRecords(
        {{changeAction::added, "stale-1"}, {changeAction::added, "stale-2"}}, buffer.data());
    // A completion of zero bytes leaves the earlier records in place: none may be read again.
    EXPECT_TRUE(readAll(buffer.data(), 0).empty());
    // A shorter, newer completion over an older, longer one ends at its own last record.
    std::size_t shorter = writeChangeRecords({{changeAction::removed, "new"}}, buffer.data());
    // Guarantees that bytes of the stale records still lie beyond `shorter`, so a reader that
    // ignored its bound would find them.
    ASSERT_LT(shorter, full);
    std::vector<changeRecord> read = readAll(buffer.data(), shorter);
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ("new", read[0].name);
}

TEST(changeRecords, aCountThatCutsARecordStopsBeforeIt) {
    std::vector<char> buffer(1024);
    std::size_t bytes = writeChangeRecords(
        {{changeAction::added, "first"}, {changeAction::added, "second-and-longer"}},
        buffer.data());
    // Cutting four bytes off the end leaves the second record incomplete, and the reader must
    // return only the first rather than a truncated second.
    std::vector<changeRecord> read = readAll(buffer.data(), bytes - 4);
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ("first", read[0].name);
}
