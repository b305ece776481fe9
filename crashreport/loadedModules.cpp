/*
 * Reads the loader's module list through dl_iterate_phdr, which calls a callback for each module
 * and stops once one returns nonzero. visit merges a module's loadable segments into one
 * page-aligned span, from the lowest start to the highest end, and passes it to the visitor. holds
 * finds the module with a loadable segment that contains an address, then reuses visit with a
 * visitor that copies that span out. holdsCode checks executable loadable segments only.
 */
#include "crashreport/loadedModules.h"

#include <link.h>
#include <unistd.h>

namespace {

struct walk {
    loadedModuleVisitor visitor;
    void* context;
    bool done;
};

int visit(dl_phdr_info* info, size_t, void* data) {
    walk& w = *static_cast<walk*>(data);
    const std::uint64_t page = static_cast<std::uint64_t>(getpagesize());
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool any = false;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) {
            continue;
        }
        // With 4096-byte pages, a segment at 0x1010 with p_memsz 0x2000 gives begin 0x1000 and end
        // 0x4000.
        std::uint64_t begin = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
        std::uint64_t end =
            (info->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) & ~(page - 1);
        // The first loadable segment sets both bounds; later ones can only widen them.
        low = any && low < begin ? low : begin;
        high = any && high > end ? high : end;
        any = true;
    }
    // A module without loadable segments is skipped, and returning 1 stops dl_iterate_phdr.
    if (any && !w.visitor({info->dlpi_name != nullptr ? info->dlpi_name : "", low, high - low},
                          w.context)) {
        w.done = true;
        return 1;
    }
    return 0;
}

struct search {
    std::uint64_t address;
    loadedModule* found;
};

int holds(dl_phdr_info* info, size_t, void* data) {
    search& s = *static_cast<search*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        std::uint64_t begin = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && s.address >= begin &&
            s.address < begin + segment.p_memsz) {
            // This visitor returns false, and holds then returns 1 itself, so the iteration stops
            // and loadedModuleAt reports true.
            walk w = {[](const loadedModule& m, void* into) {
                          *static_cast<loadedModule*>(into) = m;
                          return false;
                      },
                      s.found, false};
            visit(info, 0, &w);
            return 1;
        }
    }
    return 0;
}

int holdsCode(dl_phdr_info* info, size_t, void* data) {
    const std::uint64_t address = *static_cast<const std::uint64_t*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        std::uint64_t begin = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0 && address >= begin &&
            address < begin + segment.p_memsz) {
            return 1;
        }
    }
    return 0;
}

} // namespace

void forEachLoadedModule(loadedModuleVisitor visitor, void* context) {
    walk w = {visitor, context, false};
    dl_iterate_phdr(&visit, &w);
}

bool loadedModuleAt(std::uint64_t address, loadedModule& module) {
    search s = {address, &module};
    return dl_iterate_phdr(&holds, &s) != 0;
}

bool loadedCodeAt(std::uint64_t address) {
    return dl_iterate_phdr(&holdsCode, &address) != 0;
}
