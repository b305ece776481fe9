#include "crashreport/stackWalker.h"

#include "crashreport/dbghelpBinder.h"
#include "crashreport/loadedModules.h"
#include "crashreport/moduleinfo/elfFile.h"
#include "support/modulePath.h"

#include <climits>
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

struct moduleSearch {
    std::uint64_t start;
    char* path;
    std::size_t size;
};

// The path of the module mapped at base; the program's own file for the program, for base 0 and
// for a base that no module has.
void modulePathAt(std::uint64_t base, char* path, std::size_t size) {
    std::strncpy(path, modulePath(), size - 1);
    path[size - 1] = '\0';
    moduleSearch search = {base, path, size};
    forEachLoadedModule(
        [](const loadedModule& module, void* data) {
            moduleSearch& s = *static_cast<moduleSearch*>(data);
            if (module.start != s.start) {
                return true;
            }
            if (module.name[0] != '\0') {
                std::strncpy(s.path, module.name, s.size - 1);
            }
            return false;
        },
        &search);
}

const char* fileNamePart(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

} // namespace

stackWalker::~stackWalker() {}

void stackWalker::walk(const ucontext_t& context, bool signalContext) {
    describe(capture(context, signalContext));
}

std::size_t stackWalker::capture(const ucontext_t& context, bool signalContext) {
    if (!dbghelpBinder::init()) {
        return 0;
    }
    const pid_t process = getpid();
    static stackFrame frame;
    std::memset(&frame, 0, sizeof frame);
    frame.signalContext = signalContext;
    std::size_t count = 0;
    while (count < maxFrames && dbghelpBinder::StackWalk(process, &frame, &context,
                                                         dbghelpBinder::SymFunctionTableAccess,
                                                         dbghelpBinder::SymGetModuleBase)) {
        frames[count++] = {frame.pc, frame.exactPc};
    }
    return count;
}

void stackWalker::describe(std::size_t count) {
    const pid_t process = getpid();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t pc = frames[i].pc;
        frameInfo frame = {};
        frame.pc = pc;
        const std::uint64_t base = dbghelpBinder::SymGetModuleBase(process, pc);
        char path[PATH_MAX + 1];
        modulePathAt(base, path, sizeof path);
        frame.modulePathName = path;
        frame.moduleName = fileNamePart(path);
        std::uint64_t imageBase = base;
        if (!elfFile(path).preferredBase(imageBase)) {
            imageBase = base;
        }
        frame.rebasedPc = imageBase + pc - base;

        // A return address lies after its call, maybe in the next function or line already.
        const std::uint64_t lookup = frames[i].exact ? pc : pc - 1;
        std::uint64_t displacement = 0;
        symbol.info.sizeOfStruct = sizeof(symbolInfo);
        symbol.info.maxNameLength = symbolNameRoom - 1;
        if (dbghelpBinder::SymFromAddr(process, lookup, &displacement, &symbol.info)) {
            frame.symbolName = symbol.info.name;
            frame.symbolDisplacement = displacement + (pc - lookup);
        }
        lineInfo line = {};
        line.sizeOfStruct = sizeof line;
        if (dbghelpBinder::SymGetLineFromAddr(process, lookup, &displacement, &line)) {
            frame.sourceFile = line.fileName;
            frame.lineNumber = line.lineNumber;
            frame.lineDisplacement = displacement + (pc - lookup);
        }
        onFrame(frame);
    }
}
