#include "crashreport/lookupBound.h"

#include "crashreport/reportRecovery.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace {

// A real-time signal that nothing else in the programs uses.
int tickSignal() {
    return SIGRTMAX - 4;
}

// How often a running lookup is looked at, and how many looks without progress give it up.
constexpr long tickNanoseconds = 100 * 1000 * 1000;
constexpr int stalledTicks = 5;
// Less processor time than this between two looks is no progress: a thread that waits for a lock
// uses none, one that works uses most of the time it is given.
constexpr std::int64_t progressNanoseconds = 1000 * 1000;
// How long after the report's first lookup the last may end, well inside the report's own limit.
constexpr std::int64_t budgetNanoseconds = 5LL * 1000 * 1000 * 1000;

timer_t timer;
pid_t timerThread = 0;
volatile sig_atomic_t running = 0;
volatile sig_atomic_t givenUp = 0;
int idleTicks = 0;
std::int64_t lastProcessorTime = 0;
// When the report's first lookup started; -1 before.
std::int64_t firstLookup = -1;

std::int64_t nanoseconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void tick(int, siginfo_t*, void*) {
    if (!running) {
        return; // late, after its lookup ended
    }
    const int savedErrno = errno;
    const std::int64_t processor = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    idleTicks = processor - lastProcessorTime < progressNanoseconds ? idleTicks + 1 : 0;
    lastProcessorTime = processor;
    errno = savedErrno;
    if (idleTicks >= stalledTicks ||
        nanoseconds(CLOCK_MONOTONIC) - firstLookup > budgetNanoseconds) {
        running = 0;
        reportRecovery::recoverFromFault();
    }
}

// The timer that ticks on this thread while a lookup runs; false when there is none.
bool prepareTimer() {
    const pid_t self = gettid();
    if (timerThread == self) {
        return true;
    }
    if (timerThread != 0) {
        timer_delete(timer);
        timerThread = 0;
    }
    struct sigaction action = {};
    action.sa_sigaction = &tick;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = tickSignal();
    event._sigev_un._tid = self;
    if (sigaction(tickSignal(), &action, nullptr) != 0 ||
        timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        return false;
    }
    timerThread = self;
    return true;
}

void setTimer(long interval) {
    itimerspec period = {{0, interval}, {0, interval}};
    timer_settime(timer, 0, &period, nullptr);
}

struct boundedCall {
    void (*lookup)(void*);
    void* context;
};

// Ticks count only inside the guarded block, so that giving up never ends the block around it.
void runTicking(void* data) {
    const boundedCall& call = *static_cast<const boundedCall*>(data);
    running = 1;
    call.lookup(call.context);
    running = 0;
}

} // namespace

void lookupBound::beginReport() {
    givenUp = 0;
    firstLookup = -1;
}

bool lookupBound::run(void (*lookup)(void*), void* context) {
    if (givenUp) {
        return false;
    }
    if (!prepareTimer()) {
        // Without a timer only faults are caught.
        givenUp = !reportRecovery::runGuarded(lookup, context);
        return !givenUp;
    }
    if (firstLookup < 0) {
        firstLookup = nanoseconds(CLOCK_MONOTONIC);
    }
    sigset_t tickOnly;
    sigset_t previous;
    sigemptyset(&tickOnly);
    sigaddset(&tickOnly, tickSignal());
    pthread_sigmask(SIG_UNBLOCK, &tickOnly, &previous);
    idleTicks = 0;
    lastProcessorTime = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    setTimer(tickNanoseconds);
    boundedCall call = {lookup, context};
    const bool finished = reportRecovery::runGuarded(&runTicking, &call);
    running = 0;
    setTimer(0);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    givenUp = !finished;
    return finished;
}
