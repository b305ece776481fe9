#pragma once

#include <cstdint>

// The modules of the process as the loader records them, without allocation: the crash report and
// the debug-help library both read them while a crash is reported.

struct loadedModule {
    // The file's path as the loader knows it; the empty text for the program itself. Valid while
    // the module stays loaded.
    const char* name;
    // Where its mapping starts and how long it is.
    std::uint64_t start;
    std::uint64_t size;
};

typedef bool (*loadedModuleVisitor)(const loadedModule& module, void* context);

// Visits every module in the loader's order until the visitor returns false.
void forEachLoadedModule(loadedModuleVisitor visitor, void* context);

// The module one of whose segments holds address; false when none does.
bool loadedModuleAt(std::uint64_t address, loadedModule& module);

// Whether address lies in a segment of a loaded module that is mapped as code (executable).
bool loadedCodeAt(std::uint64_t address);
