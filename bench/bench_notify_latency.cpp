// The time from a file's creation to the visitor's added, for a directory monitor.
// Usage: bench_notify_latency [change-notification|polling] [files]   (default: change-notification
// 300) Files are created one at a time, each once the previous one has been reported, in a fresh
// temporary directory watched by a monitor that runs on its own thread like a unit's.

#include "platform/narrowLocale.h"
#include "service/dirMonitor.h"
#include "service/dirMonitorPoll.h"
#include "service/dirMonitorWin32.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <wx/init.h>

namespace {

using clock_type = std::chrono::steady_clock;

// A name that main matches against its first argument, and a factory for that kind of monitor;
// measure deletes what make returns on the unit thread.
struct monitorKind {
    const char* name;
    dirMonitor* (*make)();
};

dirMonitor* makeChangeNotificationMonitor() {
    return new dirMonitorWin32;
}

dirMonitor* makePollingMonitor() {
    return new dirMonitorPoll;
}

// The first entry is the default when no kind is named.
const monitorKind kinds[] = {
    {"change-notification", makeChangeNotificationMonitor},
    {"polling", makePollingMonitor},
};

// Notes when each name was added, for the thread that creates the files.
class arrivalLog : public dirUpdateVisitorNull {
public:
    // The time is taken before locking, so waiting for the mutex is not counted in the latency;
    // emplace keeps the first time if a name is reported twice.
    void added(const std::string& path) override {
        clock_type::time_point now = clock_type::now();
        std::lock_guard<std::mutex> guard(lock);
        arrivals.emplace(path, now);
        arrived.notify_all();
    }

    // Waits up to 30 s. The predicate is checked under the lock first, so a name reported before
    // the wait began is found at once. On timeout it returns false and leaves when unchanged.
    bool waitFor(const std::string& name, clock_type::time_point& when) {
        std::unique_lock<std::mutex> guard(lock);
        bool seen = arrived.wait_for(guard, std::chrono::seconds(30),
                                     [&] { return arrivals.count(name) != 0; });
        if (seen) {
            when = arrivals[name];
        }
        return seen;
    }

private:
    std::mutex lock;
    std::condition_variable arrived;
    std::map<std::string, clock_type::time_point> arrivals;
};

double milliseconds(clock_type::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Measures one kind of monitor; returns the process's exit status.
int measure(const monitorKind& kind, int files) {
    // mkdtemp replaces the XXXXXX in this buffer with the name of the directory it created.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qv-bench-notify-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string directory = pattern;

    arrivalLog log;
    std::atomic<bool> stop(false);
    std::mutex startLock;
    std::condition_variable started;
    // Stays -1 until the unit thread has called watch, then becomes 1 or 0. The wait below keeps
    // any file from being created before the watch starts.
    int watching = -1;
    // Created, watched, checked and deleted on one thread, as a unit does.
    std::thread unit([&] {
        dirMonitor* monitor = kind.make();
        bool ok = monitor->watch(directory, &log, nullptr);
        {
            std::lock_guard<std::mutex> guard(startLock);
            watching = ok ? 1 : 0;
        }
        started.notify_all();
        // stop is read only between calls to check, so join waits for the call in progress to
        // return.
        while (ok && !stop) {
            monitor->check(1000);
        }
        delete monitor;
    });
    {
        std::unique_lock<std::mutex> guard(startLock);
        started.wait(guard, [&] { return watching >= 0; });
    }

    std::vector<double> latencies;
    int status = 0;
    if (!watching) {
        std::fprintf(stderr, "%s: the monitor cannot watch %s\n", kind.name, directory.c_str());
        status = 1;
    }
    // Each file is created only after the previous one was reported, so measurements never
    // overlap.
    for (int i = 0; watching && i < files; ++i) {
        std::string name = "take-" + std::to_string(i) + ".au";
        clock_type::time_point created = clock_type::now();
        // The temporary stream writes one byte and closes at the end of this statement.
        std::ofstream(directory + "/" + name).put('x');
        clock_type::time_point reported;
        // A file not reported within 30 s ends the run with status 1, but the latencies gathered
        // so far are still printed.
        if (!log.waitFor(name, reported)) {
            std::fprintf(stderr, "%s: %s was never reported\n", kind.name, name.c_str());
            status = 1;
            break;
        }
        latencies.push_back(milliseconds(reported - created));
    }
    stop = true;
    // Joined before the directory is removed, so the monitor is deleted while what it watches
    // still exists.
    unit.join();
    std::filesystem::remove_all(directory);

    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        double total = 0;
        for (double latency : latencies) {
            total += latency;
        }
        // With 300 files the median is element 150, the 90th percentile element 270 and the worst
        // the last.
        std::printf("%s: %zu files, creation to added: median %.3f ms, mean %.3f ms, "
                    "90th percentile %.3f ms, worst %.3f ms\n",
                    kind.name, latencies.size(), latencies[latencies.size() / 2],
                    total / latencies.size(), latencies[latencies.size() * 9 / 10],
                    latencies.back());
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    initNarrowLocale();
    wxInitializer toolkit;
    const char* wanted = argc > 1 ? argv[1] : kinds[0].name;
    int files = argc > 2 ? std::atoi(argv[2]) : 300;
    for (const monitorKind& kind : kinds) {
        // A name not in kinds, or a file count that is zero, negative or not a number (atoi gives
        // 0), falls through to the usage message and status 2.
        if (std::strcmp(kind.name, wanted) == 0 && files > 0) {
            return measure(kind, files);
        }
    }
    std::fprintf(stderr, "usage: %s [change-notification|polling] [files]\n", argv[0]);
    return 2;
}
