/*
 * Tests dirEventQueue as a bounded hand-over between producers and a consumer. Events come out in
 * push order, and pop returns false once its timeout passes on an empty queue. A push into a full
 * queue waits for room, and close releases waiting producers while keeping what was already
 * queued.
 */
#include "service/dirEventQueue.h"

#include "tests/fixtures/awaiting.h"

#include <array>
#include <gtest/gtest.h>

using awaiting::background;
using awaiting::board;
using awaiting::mustEnd;

namespace {

// Even numbers give appeared events and odd ones vanished, each with a path of its own, so the
// order can be checked by path.
dirEvent eventFor(int n) {
    dirEvent event;
    event.type = n % 2 == 0 ? dirEvent::appeared : dirEvent::vanished;
    event.path = wxString::Format("/watched/%d", n);
    return event;
}

// Wrapped in mustEnd because a push beyond capacity would wait rather than return.
void fill(dirEventQueue& queue, int count) {
    mustEnd("pushes into a queue with room", [&] {
        for (int n = 0; n < count; ++n) {
            queue.push(eventFor(n));
        }
    });
}

} // namespace

TEST(dirEventQueue, handsEventsOverInOrderAndTimesOutWhenEmpty) {
    dirEventQueue queue(16);
    dirEvent event;
    EXPECT_FALSE(queue.pop(0, event));
    fill(queue, 3);
    for (int n = 0; n < 3; ++n) {
        // A timeout of -1 waits without limit, which cannot hang here because three events are
        // queued.
        ASSERT_TRUE(queue.pop(-1, event));
        EXPECT_EQ(event.type, eventFor(n).type);
        EXPECT_EQ(event.path, eventFor(n).path);
    }
    EXPECT_FALSE(queue.pop(1, event));
}

TEST(dirEventQueue, aProducerWaitsForRoomUntilTheConsumerTakesAnEvent) {
    dirEventQueue queue(16);
    fill(queue, 16);
    board state;
    int takenWhenPushed = -1;
    int taken = 0;
    {
        background producer([&] {
            EXPECT_TRUE(queue.push(eventFor(16)));
            // taken is set to 1 before the consumer pops, so reading 1 here shows that the push
            // returned only after room was made.
            const int seen = state.read([&] { return taken; });
            state.update([&] { takenWhenPushed = seen; });
        });
        state.update([&] { taken = 1; });
        dirEvent event;
        ASSERT_TRUE(queue.pop(0, event));
        producer.finish("a push into a queue that has room again");
    }
    EXPECT_EQ(takenWhenPushed, 1) << "the seventeenth event went in before one was taken";
    dirEvent event;
    for (int n = 1; n <= 16; ++n) {
        ASSERT_TRUE(queue.pop(0, event));
        EXPECT_EQ(event.path, eventFor(n).path);
    }
}

TEST(dirEventQueue, closingReleasesWaitingProducersAndRefusesLaterEvents) {
    dirEventQueue queue(16);
    fill(queue, 16);
    board state;
    int refused = 0;
    {
        std::array<std::unique_ptr<background>, 3> producers;
        for (auto& producer : producers) {
            producer.reset(new background([&] {
                const bool pushed = queue.push(eventFor(99));
                state.update([&] { refused += pushed ? 0 : 1; });
            }));
        }
        // The three producers are waiting on the full queue; closing makes each of their pushes
        // return false.
        queue.close();
        for (auto& producer : producers) {
            producer->finish("a producer waiting on a closed queue");
        }
    }
    EXPECT_EQ(refused, 3);
    EXPECT_FALSE(queue.push(eventFor(100)));
    dirEvent event;
    for (int n = 0; n < 16; ++n) {
        ASSERT_TRUE(queue.pop(0, event)) << "what was queued before closing stays";
        EXPECT_EQ(event.path, eventFor(n).path);
    }
    EXPECT_FALSE(queue.pop(0, event));
}
