#include "service/missedArrivals.h"

#include "tests/fixtures/scratchFolder.h"
#include "tests/service/awaitClockPast.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The kernel's queue is read behind the changes: a file made before the request whose changes
// were lost may have its record handed on with the next request, after the search found it.
TEST(missedArrivals, anEntryFoundAfterALossIsNotReportedAgainByARecordThatCameLate) {
    scratchFolder tree;
    missedArrivals arrivals;
    arrivals.requestMade();
    arrivals.completed();
    tree.write("late.au");
    awaitClockPast(tree / "late.au");
    // The next request is made after the file; its changes are lost.
    arrivals.requestMade();
    std::vector<std::string> found;
    arrivals.scan(tree.path(), [&](const std::string& name) { found.push_back(name); });
    EXPECT_EQ(std::vector<std::string>({"late.au"}), found);
    arrivals.requestMade();
    EXPECT_FALSE(arrivals.addedByRecord("late.au"));
    // Made anew, it has arrived again.
    arrivals.left("late.au");
    EXPECT_TRUE(arrivals.addedByRecord("late.au"));
}
