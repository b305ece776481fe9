#include "support/threadGroup.h"
#include "tests/fixtures/awaiting.h"
#include "tests/support/probeThread.h"

#include <gtest/gtest.h>

using awaiting::background;
using awaiting::board;
using awaiting::mustEnd;
using results = std::vector<std::pair<bool, int>>;

namespace {

// Sends the group's command from another thread and notes how many times the probe had entered
// checkControl when the command was taken: a second command must wait for the first one's
// acknowledgement, which only checkControl gives.
class secondCommand {
public:
    secondCommand(probe& p, void (threadGroup::*command)(), threadGroup& group)
        : sender([this, &p, command, &group] {
              state.update([this] { started = true; });
              (group.*command)();
              const int seen = p.board.read([&p] { return p.checksEntered; });
              state.update([this, seen] { checksSeen = seen; });
          }) {
        state.await("the start of the second command", [this] { return started; });
    }

    int finish() {
        sender.finish("the second command");
        return state.read([this] { return checksSeen; });
    }

private:
    board state;
    bool started = false;
    int checksSeen = -1;
    background sender;
};

} // namespace

TEST(controllableThread, aSecondPauseWaitsForTheFirstAndTwoPausesKeepTheThreadPaused) {
    probe p;
    threadGroup group;
    new probeThread(&group, p);
    p.awaitRounds(1); // the first round has consumed nothing and waits for its tick

    group.pauseAll(); // the command slot is free: no waiting
    secondCommand second(p, &threadGroup::pauseAll, group);
    p.tick.Post(); // the next checkControl consumes the first pause
    EXPECT_GE(second.finish(), 2) << "the second pause was taken before the first was consumed";

    // A thread that had gone on would spend this tick on one more round, with one more result.
    p.tick.Post();
    mustEnd("stopAll of a paused thread", [&] { group.stopAll(); });
    EXPECT_EQ(p.checkResults(), (results{{false, 0}, {true, 0}}));
    EXPECT_TRUE(p.ended());
    p.awaitDestroyed();
}

TEST(controllableThread, oneResumeAfterTwoPausesLetsTheThreadGoOn) {
    probe p;
    threadGroup group;
    new probeThread(&group, p);
    p.awaitRounds(1);

    group.pauseAll();
    p.tick.Post();
    group.pauseAll(); // returns once the first pause has been consumed: now paused
    p.epoch = 1;
    group.resumeAll();
    p.awaitRounds(2);
    EXPECT_EQ(p.checkResults(), (results{{false, 0}, {false, 1}}))
        << "the paused checkControl returns only after the resume";

    p.release();
    mustEnd("stopAll of a running thread", [&] { group.stopAll(); });
    p.awaitDestroyed();
}

TEST(controllableThread, aResumeToARunningThreadOnlyTakesOneRoundsAcknowledgement) {
    probe p;
    threadGroup group;
    new probeThread(&group, p);
    p.awaitRounds(1);

    group.resumeAll();
    secondCommand second(p, &threadGroup::resumeAll, group);
    p.tick.Post();
    EXPECT_GE(second.finish(), 2) << "the second resume was taken before the first was consumed";
    p.tick.Post();
    p.awaitRounds(3);
    EXPECT_EQ(p.checkResults(), (results{{false, 0}, {false, 0}, {false, 0}}));

    p.release();
    mustEnd("stopAll of a running thread", [&] { group.stopAll(); });
    EXPECT_EQ(p.checkResults().back(), std::make_pair(true, 0));
    p.awaitDestroyed();
}
