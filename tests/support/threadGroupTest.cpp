#include "support/threadGroup.h"

#include "tests/fixtures/addressSpaceLimit.h"
#include "tests/fixtures/awaiting.h"
#include "tests/support/probeThread.h"

#include <array>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using awaiting::background;
using awaiting::board;
using awaiting::mustEnd;
using results = std::vector<std::pair<bool, int>>;

namespace {

template <std::size_t N> void awaitAllDestroyed(std::array<probe, N>& probes) {
    for (probe& p : probes) {
        p.awaitDestroyed();
    }
}

// Runs stopAll on another thread while the test lets a parked member leave, and notes whether
// the member had been let go when stopAll returned: a stopAll that returns earlier was ended by
// something other than the last member leaving.
bool stopAllWaitsFor(threadGroup& group, probe& parked) {
    board state;
    bool allowedAtReturn = false;
    background stopper([&] {
        group.stopAll();
        const bool allowed = parked.board.read([&] { return parked.exitAllowed; });
        state.update([&] { allowedAtReturn = allowed; });
    });
    parked.board.await("the parked member's exit", [&] { return parked.inExit; });
    parked.letExit.Post();
    stopper.finish("stopAll");
    return state.read([&] { return allowedAtReturn; });
}

} // namespace

TEST(threadGroup, stopAllOnAnEmptyGroupReturnsAtOnce) {
    mustEnd("stopAll on an empty group", [] {
        threadGroup group;
        group.stopAll();
        group.stopAll();
    });
}

TEST(threadGroup, stopAllStopsPausedMembersWithoutAnotherRound) {
    std::array<probe, 4> probes;
    threadGroup group;
    for (probe& p : probes) {
        new probeThread(&group, p);
        p.awaitRounds(1);
    }
    group.pauseAll();
    for (probe& p : probes) {
        p.tick.Post();
    }
    group.pauseAll(); // returns once every member has consumed the first pause
    for (probe& p : probes) {
        p.tick.Post(); // a member that was not paused would spend it on another round
    }
    mustEnd("stopAll of paused members", [&] { group.stopAll(); });
    for (probe& p : probes) {
        EXPECT_TRUE(p.ended());
        EXPECT_EQ(p.checkResults(), (results{{false, 0}, {true, 0}}));
    }
    awaitAllDestroyed(probes);
}

TEST(threadGroup, aMemberThatEndsOnItsOwnLeavesAndALaterStopAllStopsOnlyTheOthers) {
    probe own, other;
    threadGroup group;
    new probeThread(&group, own);
    new probeThread(&group, other);
    own.awaitRounds(1);
    own.endOwnLoop();
    own.awaitDestroyed(); // a group that still named it would now command a deleted thread
    other.release();
    mustEnd("stopAll", [&] { group.stopAll(); });
    EXPECT_TRUE(other.ended());
    EXPECT_EQ(own.checkResults(), (results{{false, 0}}));
    other.awaitDestroyed();
}

// How the group came to be emptied before the stopAll under test, with nobody waiting.
enum class staleSignal { memberEndedOnItsOwn, stopAllOnEmptyGroup, both };

class threadGroupStaleSignal : public testing::TestWithParam<staleSignal> {};

TEST_P(threadGroupStaleSignal, anEarlierEmptyingNeverEndsALaterStopAll) {
    probe early, late;
    late.parkInExit = true;
    threadGroup group;
    if (GetParam() != staleSignal::stopAllOnEmptyGroup) {
        new probeThread(&group, early);
        early.awaitRounds(1);
        early.endOwnLoop();
        early.awaitDestroyed();
    }
    if (GetParam() != staleSignal::memberEndedOnItsOwn) {
        mustEnd("stopAll on an empty group", [&] { group.stopAll(); });
    }
    new probeThread(&group, late);
    late.release();
    EXPECT_TRUE(stopAllWaitsFor(group, late));
    late.awaitDestroyed();
}

std::string staleSignalName(const testing::TestParamInfo<staleSignal>& info) {
    static const char* const names[] = {"memberEndedOnItsOwn", "stopAllOnEmptyGroup", "both"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(threadGroup, threadGroupStaleSignal,
                         testing::Values(staleSignal::memberEndedOnItsOwn,
                                         staleSignal::stopAllOnEmptyGroup, staleSignal::both),
                         staleSignalName);

TEST(threadGroup, aSiblingStartedAfterTheStopsIsStoppedBeforeStopAllReturns) {
    probe first, sibling;
    first.sibling = &sibling; // started by the first member right after it consumed its stop
    sibling.parkInExit = true;
    threadGroup group;
    new probeThread(&group, first);
    first.awaitRounds(1);
    first.release();
    EXPECT_TRUE(stopAllWaitsFor(group, sibling));
    EXPECT_TRUE(first.ended());
    EXPECT_EQ(sibling.checkResults(), (results{{true, 0}})) << "the late sibling ran a round";
    first.awaitDestroyed();
    sibling.awaitDestroyed();
}

TEST(threadGroup, isUsableAgainAfterStopAll) {
    probe before, after;
    threadGroup group;
    new probeThread(&group, before);
    before.release();
    mustEnd("stopAll", [&] { group.stopAll(); });
    before.awaitDestroyed();

    new probeThread(&group, after); // as a reload starts its units again
    after.awaitRounds(1);
    after.tick.Post();
    after.awaitRounds(2);
    EXPECT_EQ(after.checkResults(), (results{{false, 0}, {false, 0}}));
    after.release();
    mustEnd("stopAll", [&] { group.stopAll(); });
    after.awaitDestroyed();
}

// A command for a member whose previous one is still pending waits, holding the group's lock,
// for an acknowledgement that a member leaving its loop never gives; the member needs that lock
// to leave.
class threadGroupCommandAfterLoop : public testing::TestWithParam<void (threadGroup::*)()> {};

TEST_P(threadGroupCommandAfterLoop, aCommandToAMemberThatLeftItsLoopDoesNotDeadlock) {
    probe p;
    threadGroup group;
    new probeThread(&group, p);
    p.awaitRounds(1);
    group.pauseAll(); // stays pending: the member waits for its tick
    {
        background second([&] { (group.*GetParam())(); });
        p.endOwnLoop(); // leaves without consuming the pause; both orders must end
        second.finish("a command to a member that left its loop");
    }
    p.awaitDestroyed();
    mustEnd("stopAll", [&] { group.stopAll(); });
    EXPECT_EQ(p.checkResults(), (results{{false, 0}}));
}

std::string commandName(const testing::TestParamInfo<void (threadGroup::*)()>& info) {
    static const char* const names[] = {"pauseAll", "resumeAll", "stopAll"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(threadGroup, threadGroupCommandAfterLoop,
                         testing::Values(&threadGroup::pauseAll, &threadGroup::resumeAll,
                                         &threadGroup::stopAll),
                         commandName);

TEST(threadGroup, aMemberThatCannotStartLeavesItsGroup) {
    probe running, failing;
    threadGroup group;
    new probeThread(&group, running);
    running.awaitRounds(1);
    {
        addressSpaceLimit limit(256ul << 20);
        EXPECT_THROW(new probeThread(&group, failing, 1u << 30), std::runtime_error);
    }
    EXPECT_EQ(failing.board.read([&] { return failing.checksEntered; }), 0);
    group.pauseAll(); // commands pass the withdrawn member by
    running.release();
    group.resumeAll();
    mustEnd("stopAll", [&] { group.stopAll(); });
    EXPECT_TRUE(running.ended());
    running.awaitDestroyed();
}

TEST(threadGroup, destroyingAGroupWaitsForRunningAndPausedMembers) {
    std::array<probe, 5> probes;
    auto* group = new threadGroup;
    std::array<probeThread*, 2> paused;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        probeThread* thread = new probeThread(group, probes[i]);
        if (i < paused.size()) {
            paused[i] = thread;
        }
    }
    for (probeThread* thread : paused) {
        thread->pause();
    }
    for (probe& p : probes) {
        p.release();
    }
    board state;
    int endedAtReturn = -1;
    mustEnd("the destruction of a group", [&] {
        delete group;
        int ended = 0;
        for (probe& p : probes) {
            ended += p.ended() ? 1 : 0;
        }
        state.update([&] { endedAtReturn = ended; });
    });
    EXPECT_EQ(state.read([&] { return endedAtReturn; }), static_cast<int>(probes.size()));
    awaitAllDestroyed(probes);
}

TEST(threadGroup, concurrentStopAllCallsAllReturnAfterTheLastMemberLeft) {
    std::array<probe, 3> probes;
    threadGroup group;
    for (probe& p : probes) {
        p.parkInExit = true;
        new probeThread(&group, p);
        p.release();
    }
    board state;
    int returned = 0;
    bool earlyReturn = false;
    auto stopper = [&] {
        group.stopAll();
        bool allAllowed = true;
        for (probe& p : probes) {
            allAllowed = allAllowed && p.board.read([&] { return p.exitAllowed; });
        }
        state.update([&] {
            ++returned;
            earlyReturn = earlyReturn || !allAllowed;
        });
    };
    background one(stopper), two(stopper);
    for (probe& p : probes) {
        p.board.await("a parked member's exit", [&] { return p.inExit; });
    }
    for (probe& p : probes) {
        p.letExit.Post();
    }
    one.finish("the first stopAll");
    two.finish("the second stopAll");
    EXPECT_EQ(state.read([&] { return returned; }), 2);
    EXPECT_FALSE(state.read([&] { return earlyReturn; }));
    awaitAllDestroyed(probes);
}

TEST(threadGroup, pauseAndResumeCyclesOverFreeRunningMembersEndInOneStopAll) {
    std::array<probe, 8> probes;
    threadGroup group;
    for (probe& p : probes) {
        new probeThread(&group, p);
        p.release();
    }
    for (int cycle = 0; cycle < 50; ++cycle) {
        group.pauseAll();
        group.resumeAll();
    }
    group.pauseAll();
    mustEnd("stopAll after pause and resume cycles", [&] { group.stopAll(); });
    for (probe& p : probes) {
        EXPECT_TRUE(p.ended());
        EXPECT_EQ(p.checkResults().back(), std::make_pair(true, 0));
    }
    awaitAllDestroyed(probes);
}

// The toolkit deletes a detached thread's object after the thread has left its group, and goes on
// running on that thread: stopAll must not return before that is over, or a process that ends
// right after it tears the toolkit down under the thread.
TEST(threadGroup, stopAllWaitsUntilTheToolkitIsDoneWithTheThread) {
    threadGroup group;
    probe p;
    p.parkInDestructor = true;
    new probeThread(&group, p);
    p.release();
    board state;
    bool returned = false;
    background stopper([&] {
        group.stopAll();
        state.update([&] { returned = true; });
    });
    p.board.await("the deletion of the thread object", [&] { return p.inDestructor; });
    EXPECT_FALSE(state.read([&] { return returned; }));
    p.letDestroy.Post();
    stopper.finish("stopAll");
    EXPECT_TRUE(p.board.read([&] { return p.destroyed; }));
}
