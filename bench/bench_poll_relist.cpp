// Processor time of one polling round over a tree of 100 directories with 100 files each (every
// helper relists its directory once), against `find` listing the same tree.

#include "platform/narrowLocale.h"
#include "service/dirMonitorPoll.h"
#include "tests/service/testPacer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/init.h>

namespace fs = std::filesystem;

namespace {

constexpr int directories = 100;
constexpr int filesPerDirectory = 100;
// 100 directories plus the tree itself gives 101 helpers.
constexpr int helpers = directories + 1; // the root has one too
// An odd count, so median picks the middle run: element 10 of 21.
constexpr int repetitions = 21;

// Processor time of every thread in the process, so the helpers' work counts wherever they run.
double processSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Takes a copy, so sorting leaves the caller's order alone; the vector must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// User and system time of one run of find over the path, its output discarded. Spawned without
// copying this process, so that find is charged for nothing of ours.
double findSeconds(const fs::path& path) {
    // Output goes to /dev/null, and wait4 reports the child's own usage. A failed spawn, an
    // abnormal end or a non-zero exit ends the benchmark with status 1.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string target = path.string();
    char* const arguments[] = {const_cast<char*>("find"), const_cast<char*>(target.c_str()),
                               nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "find", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (failed != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "find failed\n");
        std::exit(1);
    }
    // User plus system time, e.g. 0.012 s user and 0.004 s system give 0.016 s.
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

std::vector<double> pollingRounds(const fs::path& root) {
    testPacer pacer(true);
    dirUpdateVisitorNull visitor;
    std::vector<double> rounds;
    {
        dirMonitorPoll monitor(pacer);
        monitor.watch(root.string(), &visitor, nullptr);
        pacer.awaitRounds(helpers); // every helper has had its first round and waits
        for (int r = 1; r <= repetitions; ++r) {
            const double before = processSeconds();
            // One step per helper, and the awaited total grows by helpers each repetition: after
            // the first, 101 × 2 = 202 rounds in all.
            for (int h = 0; h < helpers; ++h) {
                pacer.step();
            }
            pacer.awaitRounds(helpers * (r + 1));
            rounds.push_back(processSeconds() - before);
        }
        // Called while the monitor still exists, before its destructor runs at the closing brace.
        pacer.release();
    }
    return rounds;
}

} // namespace

int main() {
    initNarrowLocale();
    wxInitializer toolkit;
    std::string pattern = (fs::temp_directory_path() / "qv-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    // The watched tree is a subfolder, so root/empty sits beside it and is not polled.
    const fs::path tree = root / "tree";
    for (int d = 0; d < directories; ++d) {
        const fs::path directory = tree / ("dir" + std::to_string(d));
        fs::create_directories(directory);
        for (int f = 0; f < filesPerDirectory; ++f) {
            std::ofstream(directory / ("take" + std::to_string(f) + ".au"));
        }
    }
    fs::create_directories(root / "empty");

    // Polling is measured before any find runs.
    const double polling = median(pollingRounds(tree));
    std::vector<double> finds, startups;
    // Runs over the tree and over the empty folder alternate, so both see the same conditions.
    for (int r = 0; r < repetitions; ++r) {
        finds.push_back(findSeconds(tree));
        startups.push_back(findSeconds(root / "empty"));
    }
    const double find = median(finds);
    const double startup = median(startups);
    fs::remove_all(root);

    std::printf("tree: %d directories of %d files (%d entries), median of %d runs\n", directories,
                filesPerDirectory, directories * (filesPerDirectory + 1), repetitions);
    std::printf("polling round (%d helpers relisting): %8.3f ms processor time\n", helpers,
                polling * 1e3);
    std::printf("find over the same tree:              %8.3f ms processor time\n", find * 1e3);
    std::printf("  of which find's start-up (empty directory): %.3f ms\n", startup * 1e3);
    std::printf("ratio polling / find: %.1f (without find's start-up: %.1f)\n", polling / find,
                polling / std::max(find - startup, 1e-9));
    return 0;
}
