// A debug-help library that lacks one name, SymEnumSourceLines, which the report never calls:
// the binder must refuse it whole. Every function here fails.
#include "crashreport/debugHelp.h"

#include <cerrno>

namespace {

// Sets errno to ENOSYS and returns 0, which each int or address result below passes on as its
// failure.
int fail() {
    errno = ENOSYS;
    return 0;
}

} // namespace

int StackWalk(pid_t, stackFrame*, const ucontext_t*, functionTableAccessRoutine,
              getModuleBaseRoutine) {
    return fail();
}
// Sets errno like the rest but returns null, the failure of a pointer result.
const void* SymFunctionTableAccess(pid_t, std::uint64_t) {
    fail();
    return nullptr;
}
std::uint64_t SymGetModuleBase(pid_t, std::uint64_t) {
    return static_cast<std::uint64_t>(fail());
}
int SymGetLineFromAddr(pid_t, std::uint64_t, std::uint64_t*, lineInfo*) {
    return fail();
}
int EnumerateLoadedModules(pid_t, enumerateLoadedModulesCallback, void*) {
    return fail();
}
std::uint64_t SymLoadModule(pid_t, const char*, const char*, std::uint64_t, std::uint64_t) {
    return static_cast<std::uint64_t>(fail());
}
// The two option functions leave errno alone and report no options.
std::uint32_t SymGetOptions() {
    return 0;
}
std::uint32_t SymSetOptions(std::uint32_t) {
    return 0;
}
int SymInitialize(pid_t, const char*, int) {
    return fail();
}
int SymFromAddr(pid_t, std::uint64_t, std::uint64_t*, symbolInfo*) {
    return fail();
}
int SymSetContext(pid_t, std::uint64_t) {
    return fail();
}
int SymEnumSymbols(pid_t, std::uint64_t, const char*, enumerateSymbolsCallback, void*) {
    return fail();
}
int SymGetTypeInfo(pid_t, std::uint64_t, std::uint32_t, int, void*) {
    return fail();
}
int SymCleanup(pid_t) {
    return fail();
}
int MiniDumpWriteDump(pid_t, int, int) {
    return fail();
}
int SymSetSearchPath(pid_t, const char*) {
    return fail();
}
// SymEnumSourceLines has no definition in this library, so a lookup of that name in it finds
// nothing.
int SymEnumSourceFiles(pid_t, std::uint64_t, const char*, enumerateSourceFilesCallback, void*) {
    return fail();
}
