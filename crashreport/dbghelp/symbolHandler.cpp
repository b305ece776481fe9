/*
 * Implements a debug-help style symbol handler for the calling process on top of libdwfl, keeping
 * one session in file-scope state. SymInitialize opens the session, sets the search path, and can
 * report the process's modules at once; SymCleanup ends it. The other entry points go through
 * knownProcess, which needs an open session and the owner's pid, else sets errno to EINVAL or
 * ESRCH. The symbolHandler accessors hand the session, options and context address to the lookup
 * functions.
 */
#include "crashreport/dbghelp/symbolHandler.h"

#include "crashreport/dbghelp/ownProcess.h"
#include "crashreport/debugHelp.h"
#include "crashreport/moduleinfo/elfFile.h"
#include "platform/debugOutput.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Non-null only between a successful SymInitialize and SymCleanup; a second SymInitialize while it
// is set fails with EBUSY.
Dwfl* dwfl = nullptr;
pid_t owner = 0;
// Set by SymSetOptions with or without a session; SymCleanup does not reset it, so it carries into
// the next session.
std::uint32_t currentOptions = 0;
// Reset to 0 by SymInitialize only, not by SymCleanup.
std::uint64_t context = 0;
std::string searchPath;
// The callbacks hold this pointer's address, so a debuginfo lookup reads whatever it points at
// when the lookup runs.
char* debuginfoPath = nullptr;

// Separate debugging files are looked up by build id in the search path only: never over the
// network, which a crash report must not wait for.
const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_build_id_find_debuginfo, nullptr,
                                  &debuginfoPath};

// A null path leaves only the standard place: ":/usr/lib/debug"; "/opt/sym" becomes
// "/opt/sym:/usr/lib/debug".
void setSearchPath(const char* path) {
    searchPath = path != nullptr ? path : "";
    // The standard places come after the caller's.
    searchPath += ":/usr/lib/debug";
    // Repointed on every call because assigning and appending may move the string's buffer.
    debuginfoPath = searchPath.data();
}

// Starts a fresh report from the owner's memory maps; modules not reported again are dropped when
// the report ends.
bool reportProcess() {
    dwfl_report_begin(dwfl);
    int result = dwfl_linux_proc_report(dwfl, owner);
    // The report is closed on failure too, before the result is checked.
    dwfl_report_end(dwfl, nullptr, nullptr);
    if (result != 0) {
        symbolHandler::debugLine(std::string("Symbol handler: the modules of the process could "
                                             "not be read: ") +
                                 dwfl_errmsg(-1));
    }
    return result == 0;
}

// Matches the dwfl_getmodules callback and is also called directly by SymLoadModule. It loads the
// symbol table and debugging data at once; a failure is only logged, and DWARF_CB_OK keeps the
// walk going over every module.
int loadSymbols(Dwfl_Module* module, void**, const char* name, Dwarf_Addr, void*) {
    if (dwfl_module_getsymtab(module) < 0) {
        symbolHandler::debugLine(std::string("Symbol handler: no symbols for ") + name + ": " +
                                 dwfl_errmsg(-1));
    }
    Dwarf_Addr bias;
    // Called only to load the debugging data; the bias and the result are not used.
    dwfl_module_getdwarf(module, &bias);
    return DWARF_CB_OK;
}

bool knownProcess(pid_t process) {
    if (dwfl == nullptr || process != owner) {
        errno = dwfl == nullptr ? EINVAL : ESRCH;
        return false;
    }
    return true;
}

} // namespace

Dwfl* symbolHandler::session() {
    return dwfl;
}

std::uint32_t symbolHandler::options() {
    return currentOptions;
}

std::uint64_t symbolHandler::contextAddress() {
    return context;
}

// A miss can be a module mapped after the last report, so the process is reported once more and
// the lookup repeated.
Dwfl_Module* symbolHandler::moduleAt(std::uint64_t address) {
    if (dwfl == nullptr) {
        return nullptr;
    }
    Dwfl_Module* module = dwfl_addrmodule(dwfl, address);
    if (module == nullptr && reportProcess()) {
        module = dwfl_addrmodule(dwfl, address);
    }
    return module;
}

void symbolHandler::debugLine(const std::string& text) {
    if (currentOptions & symoptDebug) {
        outputDebugString(text);
    }
}

extern "C" std::uint32_t SymGetOptions() {
    return currentOptions;
}

extern "C" std::uint32_t SymSetOptions(std::uint32_t options) {
    currentOptions = options;
    return currentOptions;
}

// Returns 1 on success, or 0 with errno set; it accepts only the caller's own pid.
extern "C" int SymInitialize(pid_t process, const char* path, int invadeProcess) {
    if (dwfl != nullptr) {
        errno = EBUSY;
        return 0;
    }
    if (process != ownProcess()) {
        // Only the process's own memory can be walked.
        errno = ESRCH;
        return 0;
    }
    setSearchPath(path);
    dwfl = dwfl_begin(&callbacks);
    if (dwfl == nullptr) {
        symbolHandler::debugLine(std::string("Symbol handler: ") + dwfl_errmsg(-1));
        errno = ENOMEM;
        return 0;
    }
    owner = process;
    context = 0;
    // When the report fails, the session still stands and 1 is returned; moduleAt will try to
    // report again on a miss. With deferred loads, symbols load on the first lookup instead.
    if (invadeProcess && reportProcess() && !(currentOptions & symoptDeferredLoads)) {
        dwfl_getmodules(dwfl, &loadSymbols, nullptr, 0);
    }
    return 1;
}

// Keeps the search path and options for the next session.
extern "C" int SymCleanup(pid_t process) {
    if (!knownProcess(process)) {
        return 0;
    }
    dwfl_end(dwfl);
    dwfl = nullptr;
    owner = 0;
    return 1;
}

extern "C" int SymSetSearchPath(pid_t process, const char* path) {
    if (!knownProcess(process)) {
        return 0;
    }
    setSearchPath(path);
    return 1;
}

extern "C" int SymSetContext(pid_t process, std::uint64_t instructionAddress) {
    if (!knownProcess(process)) {
        return 0;
    }
    context = instructionAddress;
    return 1;
}

// Returns base on success and 0 on failure; the last parameter is not used. Example: a file whose
// lowest segment prefers 0x400000, mapped at 0x7f0000400000, gets bias 0x7f0000000000; a shared
// object preferring 0 gets bias equal to base.
extern "C" std::uint64_t SymLoadModule(pid_t process, const char* imageName, const char* moduleName,
                                       std::uint64_t base, std::uint64_t) {
    if (!knownProcess(process)) {
        return 0;
    }
    if (imageName == nullptr) {
        errno = EINVAL;
        return 0;
    }
    // The loader maps the file's lowest segment at base: the bias is what lies between.
    std::uint64_t preferred = 0;
    if (!elfFile(imageName).preferredBase(preferred)) {
        errno = ENOEXEC;
        return 0;
    }
    // Unlike reportProcess, this keeps the modules already reported and adds one.
    dwfl_report_begin_add(dwfl);
    Dwfl_Module* module = dwfl_report_elf(dwfl, moduleName != nullptr ? moduleName : imageName,
                                          imageName, -1, base - preferred, false);
    dwfl_report_end(dwfl, nullptr, nullptr);
    if (module == nullptr) {
        symbolHandler::debugLine(std::string("Symbol handler: ") + imageName + ": " +
                                 dwfl_errmsg(-1));
        errno = ENOEXEC;
        return 0;
    }
    if (!(currentOptions & symoptDeferredLoads)) {
        loadSymbols(module, nullptr, imageName, 0, nullptr);
    }
    return base;
}
