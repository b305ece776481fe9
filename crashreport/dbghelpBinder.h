#pragma once

#include "crashreport/debugHelp.h"

// The binding of the debug-help library: loaded once per process by path, from the folder of the
// module that holds this code only, and bound by name. A library that lacks any of the names is
// refused whole, also when what it lacks is one the report never calls.
struct dbghelpBinder {
    dbghelpBinder() = delete;

    // The library's file name next to the programs.
    static constexpr const char* fileName = "dbghelp.so";

    // Loads and binds on the first call; every later call returns the first call's answer
    // without trying again. Not locked: the first call belongs before the threads start.
    static bool init();
    // Binds every name to the library; false when one is missing.
    static bool bind(void* library);

    // Null until bound.
    static decltype(&::StackWalk) StackWalk;
    static decltype(&::SymFunctionTableAccess) SymFunctionTableAccess;
    static decltype(&::SymGetModuleBase) SymGetModuleBase;
    static decltype(&::SymGetLineFromAddr) SymGetLineFromAddr;
    static decltype(&::EnumerateLoadedModules) EnumerateLoadedModules;
    static decltype(&::SymLoadModule) SymLoadModule;
    static decltype(&::SymGetOptions) SymGetOptions;
    static decltype(&::SymSetOptions) SymSetOptions;
    static decltype(&::SymInitialize) SymInitialize;
    static decltype(&::SymFromAddr) SymFromAddr;
    static decltype(&::SymSetContext) SymSetContext;
    static decltype(&::SymEnumSymbols) SymEnumSymbols;
    static decltype(&::SymGetTypeInfo) SymGetTypeInfo;
    static decltype(&::SymCleanup) SymCleanup;
    static decltype(&::MiniDumpWriteDump) MiniDumpWriteDump;
    static decltype(&::SymSetSearchPath) SymSetSearchPath;
    static decltype(&::SymEnumSourceFiles) SymEnumSourceFiles;
    static decltype(&::SymEnumSourceLines) SymEnumSourceLines;

private:
    // Loads the library from the module's folder and binds it.
    static bool load();

    // -1 not tried yet, 0 failed, 1 loaded and bound.
    static int state;
};
