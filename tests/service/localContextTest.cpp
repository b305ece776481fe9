/*
 * Checks the local context, a task queue whose run executes posted tasks one at a time, in posting
 * order, on the calling thread and sleeps while the queue is empty, and the wrapper that turns a
 * call into a posted task. run only returns through an exception, so the tests end it with a task
 * that throws endOfRun, either on the test's own thread or through queueRunner on another one.
 * Posting is checked from several threads at once, and an exception is shown to leave the
 * remaining tasks queued for the next run.
 */
#include "service/localContext.h"

#include "service/asyncWrapper.h"
#include "tests/fixtures/waitFor.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Ends a run from inside the queue, as the host does.
struct endOfRun {};

void endRun() {
    throw endOfRun();
}

// Runs the queue on a thread of its own until the end task posted by finish has run.
class queueRunner {
public:
    // The thread starts running the queue at once; only endOfRun is caught, so any other exception
    // leaving run ends the process through std::terminate.
    explicit queueRunner(context::localContext& queue) : queue(queue) {
        thread = std::thread([this] {
            try {
                this->queue.run();
            } catch (const endOfRun&) {
            }
        });
    }

    void finish() {
        // As tasks run in posting order, endRun comes after every task posted before finish, so
        // join returns only once all of them have run.
        queue.post(&endRun);
        thread.join();
    }

private:
    context::localContext& queue;
    std::thread thread;
};

// What the tasks did, in order, from whatever thread.
class record {
public:
    // Tasks may add entries on the queue's thread while the test reads, so both members take the
    // lock and get returns a copy.
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> guard(lock);
        entries.push_back(entry);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> guard(lock);
        return entries;
    }

private:
    std::mutex lock;
    std::vector<std::string> entries;
};

} // namespace

TEST(localContext, tasksPostedBeforeRunRunInPostingOrderOnceRunStarts) {
    context::localContext queue;
    record done;
    for (const char* name : {"first", "second", "third"}) {
        queue.post([&done, name] { done.add(name); });
    }
    EXPECT_TRUE(done.get().empty());
    queueRunner runner(queue);
    runner.finish();
    EXPECT_EQ(done.get(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(localContext, aTaskPostedByATaskRunsAfterEverythingQueuedBeforeIt) {
    context::localContext queue;
    record done;
    queue.post([&] {
        // This inner task is appended behind second, and it ends the run itself.
        queue.post([&] {
            done.add("posted by first");
            endRun();
        });
        done.add("first");
    });
    queue.post([&] { done.add("second"); });
    EXPECT_THROW(queue.run(), endOfRun);
    EXPECT_EQ(done.get(), (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(localContext, eachThreadsTasksRunInThatThreadsOrderAndNoneIsLost) {
    context::localContext queue;
    // The runner starts before the posters, so tasks run while others are still being posted.
    queueRunner runner(queue);
    const int threads = 8;
    const int perThread = 500;
    std::vector<std::vector<int>> seen(threads);
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // Only the queue's thread touches seen.
                queue.post([&seen, t, i] { seen[t].push_back(i); });
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    // finish follows the joins of all posters, so endRun is the last task and all 4000 tasks have
    // run when it returns.
    runner.finish();
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(perThread)) << "thread " << t;
        for (int i = 0; i < perThread; ++i) {
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
}

TEST(localContext, anExceptionLeavesRunAndTheNextRunGoesOnWithTheFollowingTask) {
    context::localContext queue;
    record done;
    queue.post([&] { done.add("before"); });
    queue.post(&endRun);
    queue.post([&] { done.add("after"); });
    // The throw leaves run after before has run and leaves after still queued.
    EXPECT_THROW(queue.run(), endOfRun);
    EXPECT_EQ(done.get(), std::vector<std::string>{"before"});
    queueRunner runner(queue);
    runner.finish();
    EXPECT_EQ(done.get(), (std::vector<std::string>{"before", "after"}));
}

TEST(localContext, runOnAnEmptyQueueSleeps) {
    context::localContext queue;
    std::atomic<long> runnerId(0);
    // The task records the kernel id of the queue's thread, which names its entry under /proc; the
    // atomic is written on that thread and read on this one.
    queue.post([&] { runnerId = syscall(SYS_gettid); });
    queueRunner runner(queue);
    ASSERT_TRUE(waitFor([&] { return runnerId != 0; }));
    std::string statPath = "/proc/self/task/" + std::to_string(runnerId) + "/stat";
    // The state is the field after the name in parentheses; a busy wait would stay "R".
    EXPECT_TRUE(waitFor([&] {
        std::ifstream stat(statPath);
        std::string line;
        std::getline(stat, line);
        // rfind finds the last parenthesis, since the thread's name may itself contain one.
        std::string::size_type close = line.rfind(')');
        return close != std::string::npos && line.compare(close + 1, 3, " S ") == 0;
    }));
    runner.finish();
}

TEST(asyncWrapper, theCallOnlyQueuesAndTheFunctionGetsTheArgumentsAsTheyWereAtTheCall) {
    context::localContext queue;
    std::vector<std::string> written;
    boost::function<void(unsigned, std::list<std::string>)> log =
        context::wrap(boost::function<void(unsigned, std::list<std::string>)>(
                          [&](unsigned id, std::list<std::string> strings) {
                              std::string entry = std::to_string(id);
                              for (const std::string& s : strings) {
                                  entry += " " + s;
                              }
                              written.push_back(entry);
                          }),
                      queue.poster());
    boost::function<void(std::string)> logText = context::wrap(
        boost::function<void(std::string)>([&](std::string text) { written.push_back(text); }),
        queue.poster());

    std::string text = "as called";
    std::list<std::string> strings = {"/rec/a", "2 hours"};
    logText(text);
    // Each wrapped call only posts the function with its arguments; written stays empty until the
    // queue runs, and the later changes to text and strings do not reach the queued calls, whose
    // id is printed in decimal.
    log(0xC0000065u, strings);
    text = "changed";
    strings.front() = "changed";
    EXPECT_TRUE(written.empty());

    queueRunner runner(queue);
    runner.finish();
    EXPECT_EQ(written, (std::vector<std::string>{"as called", "3221225573 /rec/a 2 hours"}));
}
