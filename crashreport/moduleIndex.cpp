#include "crashreport/moduleIndex.h"

#include "crashreport/moduleinfo/elfFile.h"
#include "support/modulePath.h"

#include <sys/stat.h>

namespace {

// Far more than a process of ours loads.
constexpr std::size_t room = 1024;
indexedModule modules[room];
std::size_t count = 0;

} // namespace

indexedModule moduleIndex::read(const loadedModule& module) {
    indexedModule entry = {};
    entry.path = module.name[0] != '\0' ? module.name : modulePath();
    entry.start = module.start;
    entry.size = module.size;
    {
        elfFile file(entry.path);
        if (!file.preferredBase(entry.preferredBase)) {
            entry.preferredBase = module.start;
        }
        entry.version = getFileVersion(file);
    }
    struct stat status;
    entry.fileTime =
        stat(entry.path, &status) == 0 ? static_cast<std::uint64_t>(status.st_mtime) : 0;
    return entry;
}

void moduleIndex::build() {
    count = 0;
    forEachLoadedModule(
        [](const loadedModule& module, void*) {
            modules[count++] = read(module);
            return count < room;
        },
        nullptr);
}

const indexedModule* moduleIndex::at(std::uint64_t start) {
    for (std::size_t i = 0; i < count; ++i) {
        if (modules[i].start == start) {
            return &modules[i];
        }
    }
    return nullptr;
}
