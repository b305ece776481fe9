#include "service/outageWatch.h"

#include "tests/fixtures/awaiting.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/service/monitorKinds.h"
#include "tests/service/monitorRecorder.h"
#include "tests/service/testPacer.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

// While no file can be loaded, the watches that the stopped units handed over are looked after:
// audio that arrives is dated by the clock when it comes, other files are not audio, and once
// released, the watch reports to the unit that takes it over what arrives from then on.
TEST(outageWatch, audioIsDatedWhenItComesAndTheWatchGoesOnAfterwards) {
    testPacer pacer;
    for (const monitorKind& c : monitorKinds(pacer)) {
        SCOPED_TRACE(c.name);
        scratchFolder folder;
        monitorRecorder unitBefore, unitAfter;
        std::unique_ptr<unitState> state(new unitState);
        state->monitor.reset(c.make());
        ASSERT_TRUE(state->monitor->watch(folder.path(), &unitBefore, nullptr));

        awaiting::board readings;
        int read = 0;
        const wxDateTime first(5, wxDateTime::Jan, 2026, 12, 8, 40);
        outageWatch watch([&] {
            wxDateTime now;
            readings.update([&] { now = first + wxTimeSpan::Minutes(read++); });
            return now;
        });
        std::vector<heldState> kept;
        kept.push_back({3, std::move(state)});
        watch.keep(std::move(kept));
        std::ofstream(folder / "notes.txt") << "not audio";
        std::ofstream(folder / "take.AU") << "not audio either";
        std::ofstream(folder / "take.au") << "audio";
        readings.await("the audio", [&] { return read >= 1; });

        std::vector<heldState> released = watch.release();
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0].place, 3);
        EXPECT_EQ(released[0].state->audioWhileStopping, first) << "read once, for the audio";
        EXPECT_TRUE(unitBefore.events.empty());
        released[0].state->monitor->retarget(&unitAfter);
        std::ofstream(folder / "after.au") << "audio";
        EXPECT_TRUE(unitAfter.checkUntil(*released[0].state->monitor, [](const std::string& e) {
            return e == "added after.au";
        }));
        const std::vector<std::string> changes = unitAfter.takeChanges();
        EXPECT_EQ(std::count(changes.begin(), changes.end(), "added take.au"), 0)
            << "the audio of the outage is not reported again";
    }
}
