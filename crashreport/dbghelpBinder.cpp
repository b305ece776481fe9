/*
 * Loads the debug-help library on first use by its full path in this module's folder and binds
 * each entry point by name into static function pointers. init is the only way in; it runs load
 * once and caches the outcome in state, so a failed load is never retried. After a successful
 * bind, load turns on undecorated names, deferred loads and debug output in the library, on top of
 * the options it already has.
 */
#include "crashreport/dbghelpBinder.h"

#include "crashreport/moduleinfo/codeModulePath.h"

#include <dlfcn.h>
#include <string>

// Leaves -1 on init's first call and never returns to it.
int dbghelpBinder::state = -1;
decltype(&::StackWalk) dbghelpBinder::StackWalk = nullptr;
decltype(&::SymFunctionTableAccess) dbghelpBinder::SymFunctionTableAccess = nullptr;
decltype(&::SymGetModuleBase) dbghelpBinder::SymGetModuleBase = nullptr;
decltype(&::SymGetLineFromAddr) dbghelpBinder::SymGetLineFromAddr = nullptr;
decltype(&::EnumerateLoadedModules) dbghelpBinder::EnumerateLoadedModules = nullptr;
decltype(&::SymLoadModule) dbghelpBinder::SymLoadModule = nullptr;
decltype(&::SymGetOptions) dbghelpBinder::SymGetOptions = nullptr;
decltype(&::SymSetOptions) dbghelpBinder::SymSetOptions = nullptr;
decltype(&::SymInitialize) dbghelpBinder::SymInitialize = nullptr;
decltype(&::SymFromAddr) dbghelpBinder::SymFromAddr = nullptr;
decltype(&::SymSetContext) dbghelpBinder::SymSetContext = nullptr;
decltype(&::SymEnumSymbols) dbghelpBinder::SymEnumSymbols = nullptr;
decltype(&::SymGetTypeInfo) dbghelpBinder::SymGetTypeInfo = nullptr;
decltype(&::SymCleanup) dbghelpBinder::SymCleanup = nullptr;
decltype(&::MiniDumpWriteDump) dbghelpBinder::MiniDumpWriteDump = nullptr;
decltype(&::SymSetSearchPath) dbghelpBinder::SymSetSearchPath = nullptr;
decltype(&::SymEnumSourceFiles) dbghelpBinder::SymEnumSourceFiles = nullptr;
decltype(&::SymEnumSourceLines) dbghelpBinder::SymEnumSourceLines = nullptr;

bool dbghelpBinder::init() {
    if (state == -1) {
        state = load() ? 1 : 0;
    }
    return state != 0;
}

bool dbghelpBinder::load() {
    // The folder is joined to the file name without adding a separator.
    const std::string folder = codeModuleFolder();
    if (folder.empty()) {
        // A bare name would make the loader search its folders.
        return false;
    }
    const std::string path = folder + fileName;
    // RTLD_NOW resolves the library's own imports at load, so a missing one fails here instead of
    // during a report; RTLD_LOCAL keeps its names out of later global lookups.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    if (!bind(library)) {
        dlclose(library);
        return false;
    }
    // Goes through the bound pointers, so the options are set in the library's own state; the OR
    // keeps the bits already set.
    SymSetOptions(SymGetOptions() | symoptUndname | symoptDeferredLoads | symoptDebug);
    return true;
}

bool dbghelpBinder::bind(void* library) {
    struct binding {
        const char* name;
        void** slot;
    };
    // Function pointers and object pointers share a representation on this platform.
    const binding table[] = {
        {"StackWalk", reinterpret_cast<void**>(&StackWalk)},
        {"SymFunctionTableAccess", reinterpret_cast<void**>(&SymFunctionTableAccess)},
        {"SymGetModuleBase", reinterpret_cast<void**>(&SymGetModuleBase)},
        {"SymGetLineFromAddr", reinterpret_cast<void**>(&SymGetLineFromAddr)},
        {"EnumerateLoadedModules", reinterpret_cast<void**>(&EnumerateLoadedModules)},
        {"SymLoadModule", reinterpret_cast<void**>(&SymLoadModule)},
        {"SymGetOptions", reinterpret_cast<void**>(&SymGetOptions)},
        {"SymSetOptions", reinterpret_cast<void**>(&SymSetOptions)},
        {"SymInitialize", reinterpret_cast<void**>(&SymInitialize)},
        {"SymFromAddr", reinterpret_cast<void**>(&SymFromAddr)},
        {"SymSetContext", reinterpret_cast<void**>(&SymSetContext)},
        {"SymEnumSymbols", reinterpret_cast<void**>(&SymEnumSymbols)},
        {"SymGetTypeInfo", reinterpret_cast<void**>(&SymGetTypeInfo)},
        {"SymCleanup", reinterpret_cast<void**>(&SymCleanup)},
        {"MiniDumpWriteDump", reinterpret_cast<void**>(&MiniDumpWriteDump)},
        {"SymSetSearchPath", reinterpret_cast<void**>(&SymSetSearchPath)},
        {"SymEnumSourceFiles", reinterpret_cast<void**>(&SymEnumSourceFiles)},
        {"SymEnumSourceLines", reinterpret_cast<void**>(&SymEnumSourceLines)},
    };
    // Stops at the first name the library lacks; dlsym returns null for it.
    for (const binding& b : table) {
        *b.slot = dlsym(library, b.name);
        if (*b.slot == nullptr) {
            return false;
        }
    }
    return true;
}
