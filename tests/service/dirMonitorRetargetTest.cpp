#include "tests/fixtures/scratchFolder.h"
#include "tests/service/monitorKinds.h"
#include "tests/service/monitorRecorder.h"
#include "tests/service/testPacer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>

// A reload hands a unit's watch on to the unit that takes its place. What arrives while nobody
// checks the watch reaches the new visitor, also when it is more than the polling monitor's queue
// holds or the change buffer takes, and the first visitor hears nothing more.
TEST(dirMonitorRetarget, whatArrivesWhileNobodyChecksReachesTheNewVisitor) {
    testPacer pacer;
    const int files = 4 * dirMonitorPoll::queueCapacity;
    for (const monitorKind& c : monitorKinds(pacer)) {
        SCOPED_TRACE(c.name);
        scratchFolder folder;
        monitorRecorder first, second;
        std::unique_ptr<dirMonitor> monitor(c.make());
        ASSERT_TRUE(monitor->watch(folder.path(), &first, nullptr));
        std::set<std::string> expected;
        for (int i = 0; i < files; ++i) {
            const std::string name =
                "a-take-whose-name-fills-the-change-buffer-" + std::to_string(i) + ".au";
            std::ofstream(folder / name) << "audio";
            expected.insert("added " + name);
        }
        monitor->retarget(&second);
        std::set<std::string> seen;
        EXPECT_TRUE(second.checkUntil(*monitor,
                                      [&](const std::string& event) {
                                          if (expected.count(event) != 0) {
                                              seen.insert(event);
                                          }
                                          return seen == expected;
                                      }))
            << seen.size() << " of " << files << " seen";
        EXPECT_TRUE(first.events.empty());
    }
}
