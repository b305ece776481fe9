/*
 * Runs a thread body that reports each round into the test's probe record. Each pass counts an
 * entered check and stores checkControl's result with the epoch read right after it. It then ends
 * on a stop, or waits for a tick, or yields when free-running. OnExit and the destructor can park
 * on semaphores the test posts, so the test can catch the thread in either step.
 */
#include "tests/support/probeThread.h"

#include <thread>

probeThread::probeThread(threadGroup* group, probe& p, unsigned int stackSize)
    : controllableThread(group), record(p) {
    start(stackSize);
}

probeThread::~probeThread() {
    if (record.parkInDestructor) {
        record.board.update([&] { record.inDestructor = true; });
        record.letDestroy.Wait();
    }
    record.board.update([&] { record.destroyed = true; });
}

wxThread::ExitCode probeThread::threadBody() {
    for (;;) {
        record.board.update([&] { ++record.checksEntered; });
        const bool stop = checkControl();
        const int epoch = record.epoch;
        record.board.update([&] { record.results.emplace_back(stop, epoch); });
        if (stop) {
            if (record.sibling != nullptr) {
                // The sibling joins the same group only after this member has consumed its stop;
                // the new object is not kept here.
                new probeThread(getGroup(), *record.sibling);
            }
            break;
        }
        record.board.update([&] { ++record.rounds; });
        if (record.freeRun) {
            std::this_thread::yield();
        } else {
            record.tick.Wait();
        }
        if (record.endOnOwn) {
            break;
        }
    }
    record.board.update([&] { record.bodyEnded = true; });
    return nullptr;
}

void probeThread::OnExit() {
    if (record.parkInExit) {
        record.board.update([&] { record.inExit = true; });
        record.letExit.Wait();
        record.board.update([&] { record.exitAllowed = true; });
    }
    // Parking happens before the base OnExit, so the member stays in its group until letExit is
    // posted.
    controllableThread::OnExit();
}
