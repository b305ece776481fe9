#include "crashreport/moduleIndex.h"

#include "crashreport/moduleinfo/elfFile.h"
#include "support/modulePath.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than a process of ours loads.
constexpr std::size_t room = 1024;
indexedModule modules[room];
std::size_t count = 0;

// What the descriptors name through which the loader opened modules: the service's mail library
// once a new build replaced the file it had kept open since the start.
constexpr std::size_t descriptorRoom = 4;
char descriptorTargets[descriptorRoom][PATH_MAX];
std::size_t descriptorCount = 0;

// The name a report gives the module file of this name: for one the loader opened through a
// descriptor of this process, which names nothing outside it, what the descriptor names ("...
// (deleted)" once the file was replaced).
const char* shownName(const char* file) {
    static const char descriptors[] = "/proc/self/fd/";
    if (std::strncmp(file, descriptors, sizeof descriptors - 1) != 0 ||
        descriptorCount == descriptorRoom) {
        return file;
    }
    char* target = descriptorTargets[descriptorCount];
    const ssize_t length = readlink(file, target, PATH_MAX - 1);
    if (length <= 0) {
        return file;
    }
    target[length] = '\0';
    ++descriptorCount;
    return target;
}

} // namespace

indexedModule moduleIndex::read(const loadedModule& module) {
    indexedModule entry = {};
    // Read by the name the loader opened it by, which the process can still open.
    const char* opened = module.name[0] != '\0' ? module.name : modulePath();
    entry.path = shownName(opened);
    entry.start = module.start;
    entry.size = module.size;
    {
        elfFile file(opened);
        if (!file.preferredBase(entry.preferredBase)) {
            entry.preferredBase = module.start;
        }
        entry.version = getFileVersion(file);
    }
    struct stat status;
    entry.fileTime = stat(opened, &status) == 0 ? static_cast<std::uint64_t>(status.st_mtime) : 0;
    return entry;
}

void moduleIndex::build() {
    count = 0;
    descriptorCount = 0;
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
