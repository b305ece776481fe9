// qv_service, the launcher, in a folder of its own with a stand-in for the service program that
// shows the C library tunables it was started with.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(launcherTunables, theStackCacheIsAddedUnlessTheCallerSetItByItsWholeName) {
    scratchFolder folder;
    fs::copy_file(QV_BIN_DIR "/qv_service", folder / "qv_service");
    folder.write("qv_service.real", "#!/bin/sh\nprintf '%s' \"$GLIBC_TUNABLES\"\n");
    fs::permissions(folder / "qv_service.real", fs::perms::owner_all);

    const std::string cache = "glibc.pthread.stack_cache_size=8589934592";
    struct tunablesCase {
        const char* given;
        std::string started;
    };
    const tunablesCase cases[] = {
        {"", cache},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:" + cache},
        {"glibc.pthread.stack_cache_size=1", "glibc.pthread.stack_cache_size=1"},
        {"glibc.malloc.arena_max=2:glibc.pthread.stack_cache_size=1",
         "glibc.malloc.arena_max=2:glibc.pthread.stack_cache_size=1"},
        {"glibc.pthread.stack_cache_size=1:glibc.malloc.arena_max=2",
         "glibc.pthread.stack_cache_size=1:glibc.malloc.arena_max=2"},
        // Other names that only contain it, or it with more after its name.
        {"myglibc.pthread.stack_cache_size=1", "myglibc.pthread.stack_cache_size=1:" + cache},
        {"glibc.pthread.stack_cache_size_x=1", "glibc.pthread.stack_cache_size_x=1:" + cache},
        {"glibc.malloc.arena_max=glibc.pthread.stack_cache_size=1",
         "glibc.malloc.arena_max=glibc.pthread.stack_cache_size=1:" + cache},
    };
    for (const tunablesCase& c : cases) {
        SCOPED_TRACE(c.given);
        childProcess launcher({folder / "qv_service"}, folder.path(),
                              {std::string("GLIBC_TUNABLES=") + c.given});
        ASSERT_EQ(launcher.exitCode(), 0) << launcher.errors();
        EXPECT_EQ(launcher.output(), c.started);
    }
}
