// The floor of one thread per watched directory: what N bare threads cost that do nothing but
// wait in rounds of 1000 ms on a semaphore of their own, as the service's units do when idle; once
// with every wait ending 1000 ms after it began, once with each thread waking at a phase of its
// own as the units do, once with all waking together on the whole second (a crowd). Also what
// starting and ending N such threads costs.
// Usage: bench_thread_floor [threads, default 1000] [seconds per measure, default 20]

#include "platform/waitDeadline.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

namespace {

// The stack the service gives its units.
const std::size_t stackBytes = 1024 * 1024;

enum class waking { onItsOwn, ownPhase, crowd };
std::atomic<waking> mode(waking::onItsOwn);
std::atomic<bool> ending(false);
std::atomic<int> running(0);

double processMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void* idleUnit(void*) {
    sem_t wakeUp;
    sem_init(&wakeUp, 0, 0);
    const wakePhase own = nextWakePhase();
    ++running;
    while (!ending) {
        const waking now = mode;
        const waitDeadline deadline = now == waking::onItsOwn ? deadlineAfter(1000)
                                      : now == waking::ownPhase
                                          ? deadlineInPhase(1000, own)
                                          : deadlineInPhase(1000, wakePhase{0});
        sem_clockwait(&wakeUp, CLOCK_MONOTONIC, &deadline.at);
    }
    sem_destroy(&wakeUp);
    --running;
    return nullptr;
}

double idleMilliseconds(int seconds) {
    sleep(2); // every thread has moved to the new kind of wait
    const double before = processMilliseconds();
    sleep(seconds);
    return processMilliseconds() - before;
}

} // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);

    const double beforeStart = processMilliseconds();
    for (int i = 0; i < threads; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, idleUnit, nullptr) != 0) {
            std::fprintf(stderr, "thread %d could not start\n", i);
            return 1;
        }
        // Spread over a second, so that the waits fall apart as those of units do.
        usleep(1000000 / threads);
    }
    const double startMs = processMilliseconds() - beforeStart;
    const double ownMs = idleMilliseconds(seconds);
    mode = waking::ownPhase;
    const double phaseMs = idleMilliseconds(seconds);
    mode = waking::crowd;
    const double crowdMs = idleMilliseconds(seconds);
    const double beforeEnd = processMilliseconds();
    ending = true;
    while (running > 0) {
        usleep(10000);
    }
    const double endMs = processMilliseconds() - beforeEnd;
    std::printf(
        "floor, %d threads: start %.0f ms, end %.0f ms (processor time); idle over %d s, "
        "each wait on its own %.0f ms, each at its own phase %.0f ms, all at once %.0f ms\n",
        threads, startMs, endMs, seconds, ownMs, phaseMs, crowdMs);
    return 0;
}
