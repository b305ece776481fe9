#include "crashreport/moduleinfo/codeModulePath.h"

#include "support/modulePath.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

char buffer[PATH_MAX + 1];

// Internal linkage: its address is always this module's, even where another module exports
// functions of the same names.
void anchor() {}

void copy(const char* path) {
    std::strncpy(buffer, path, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
}

} // namespace

const char* codeModulePath() {
    if (buffer[0] != '\0') {
        return buffer;
    }
    Dl_info info;
    link_map* module = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&anchor), &info, reinterpret_cast<void**>(&module),
                RTLD_DL_LINKMAP) == 0 ||
        module == nullptr) {
        return buffer;
    }
    if (module->l_name[0] == '\0') {
        // The loader keeps no name for the program itself.
        copy(modulePath());
    } else if (module->l_name[0] == '/') {
        copy(module->l_name);
    } else if (realpath(module->l_name, buffer) == nullptr) {
        buffer[0] = '\0';
    }
    return buffer;
}

std::string codeModuleFolder() {
    const char* path = codeModulePath();
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? std::string() : std::string(path, slash + 1);
}
