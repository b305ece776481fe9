/*
 * Walks one thread's stack in two steps. capture runs the library's StackWalk into a frame array
 * until it fails or the room is filled. describe then finds each frame's module through
 * moduleIndex or a scan of the loaded modules, and rebases the frame's address to the module file.
 * It resolves symbol and line through lookupCache or a bounded lookup, and passes the frame to
 * onFrame. The symbol record, line record, stack-frame record and frames array are shared statics,
 * so walks must not overlap.
 */
#include "crashreport/stackWalker.h"

#include "crashreport/dbghelpBinder.h"
#include "crashreport/lookupBound.h"
#include "crashreport/lookupCache.h"
#include "crashreport/moduleIndex.h"

#include <cstring>
#include <unistd.h>

stackWalker::walkedFrame stackWalker::frames[stackWalker::maxFrames];

namespace {

// The symbol lookup's record with room for a long name; one walk at a time uses it.
constexpr std::uint32_t symbolNameRoom = 2000;
union {
    symbolInfo info;
    char room[sizeof(symbolInfo) + symbolNameRoom];
} symbol;

// The module mapped at base; the program itself for base 0 and for a base that no module has.
indexedModule moduleAtBase(std::uint64_t base) {
    if (const indexedModule* indexed = moduleIndex::at(base)) {
        return *indexed;
    }
    loadedModule module = {"", base, 0};
    // The callback returns true to go on, and false once it has copied the module whose start
    // equals base. When no module matches, size stays 0.
    forEachLoadedModule(
        [](const loadedModule& candidate, void* data) {
            loadedModule& found = *static_cast<loadedModule*>(data);
            if (candidate.start != found.start) {
                return true;
            }
            found = candidate;
            return false;
        },
        &module);
    indexedModule entry = moduleIndex::read(module);
    if (module.size == 0) {
        // No module there: its addresses stay as they are.
        entry.preferredBase = base;
    }
    return entry;
}

struct frameLookup {
    std::uint64_t address;
    addressLookup* found;
};

void lookUp(void* data) {
    const frameLookup& job = *static_cast<const frameLookup*>(data);
    const pid_t process = getpid();
    std::uint64_t displacement = 0;
    symbol.info.sizeOfStruct = sizeof(symbolInfo);
    // One byte of the name room is left for the terminating null.
    symbol.info.maxNameLength = symbolNameRoom - 1;
    if (dbghelpBinder::SymFromAddr(process, job.address, &displacement, &symbol.info)) {
        job.found->symbolName = symbol.info.name;
        job.found->symbolDisplacement = displacement;
    }
    static lineInfo line;
    line = {};
    line.sizeOfStruct = sizeof line;
    if (dbghelpBinder::SymGetLineFromAddr(process, job.address, &displacement, &line)) {
        job.found->sourceFile = line.fileName;
        job.found->lineNumber = line.lineNumber;
        job.found->lineDisplacement = displacement;
    }
}

const char* fileNamePart(const char* path) {
    // "/usr/lib/libc.so.6" gives "libc.so.6"; a path without a slash is returned whole.
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

} // namespace

stackWalker::~stackWalker() {}

void stackWalker::beginReport() {
    // Each report starts from a fresh module index, an empty lookup cache and a reset lookup
    // bound.
    moduleIndex::build();
    lookupCache::clear();
    lookupBound::beginReport();
}

void stackWalker::walk(const ucontext_t& context, bool signalContext) {
    describe(frames, capture(context, signalContext, frames, maxFrames));
}

std::size_t stackWalker::capture(const ucontext_t& context, bool signalContext, walkedFrame* frames,
                                 std::size_t room) {
    // Without the library bound there is nothing to walk with, so the walk has no frames.
    if (!dbghelpBinder::init()) {
        return 0;
    }
    const pid_t process = getpid();
    static stackFrame frame;
    // Zeroed on every walk so that nothing of an earlier walk's position carries into this one.
    std::memset(&frame, 0, sizeof frame);
    frame.signalContext = signalContext;
    std::size_t count = 0;
    while (count < room && dbghelpBinder::StackWalk(process, &frame, &context,
                                                    dbghelpBinder::SymFunctionTableAccess,
                                                    dbghelpBinder::SymGetModuleBase)) {
        frames[count++] = {frame.pc, frame.exactPc};
    }
    return count;
}

void stackWalker::describe(const walkedFrame* frames, std::size_t count) {
    const pid_t process = getpid();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t pc = frames[i].pc;
        frameInfo frame = {};
        frame.pc = pc;
        const indexedModule module = moduleAtBase(dbghelpBinder::SymGetModuleBase(process, pc));
        frame.modulePathName = module.path;
        frame.moduleName = fileNamePart(module.path);
        // Points into this iteration's local module, so it stays valid only during this frame's
        // onFrame call.
        frame.moduleVersion = &module.version;
        // Maps pc into the file's own addresses. A module at 0x7f0000000000 with preferredBase 0
        // turns pc 0x7f0000001234 into 0x1234.
        frame.rebasedPc = module.preferredBase + pc - module.start;

        // A return address lies after its call, maybe in the next function or line already.
        const std::uint64_t lookup = frames[i].exact ? pc : pc - 1;
        const addressLookup* found = lookupCache::find(lookup);
        addressLookup fresh = {};
        if (found == nullptr) {
            frameLookup job = {lookup, &fresh};
            // What a lookup given up on found so far serves this frame only.
            if (lookupBound::run(&lookUp, &job)) {
                lookupCache::keep(lookup, fresh);
            }
            found = &fresh;
        }
        if (found->symbolName != nullptr) {
            frame.symbolName = found->symbolName;
            // Adds back the byte taken off above. A return address 0x1005 is looked up as 0x1004;
            // in a symbol starting at 0x1000 that gives displacement 4, reported as 5.
            frame.symbolDisplacement = found->symbolDisplacement + (pc - lookup);
        }
        if (found->sourceFile != nullptr) {
            frame.sourceFile = found->sourceFile;
            frame.lineNumber = found->lineNumber;
            frame.lineDisplacement = found->lineDisplacement + (pc - lookup);
        }
        onFrame(frame);
    }
}
