#pragma once

#include "crashreport/loadedModules.h"
#include "crashreport/moduleinfo/fileVersion.h"

#include <cstddef>
#include <cstdint>

// What a crash report tells of one module: read from its file once per report, before the
// threads are walked, so that a frame costs no file access however many threads share the module.
struct indexedModule {
    // The module file's full path; the program's own for the program; for a file the loader
    // opened through a descriptor, what the descriptor names.
    const char* path;
    std::uint64_t start;
    std::uint64_t size;
    // The address in the file's own terms of where the module's mapping starts; start when the
    // file cannot be read.
    std::uint64_t preferredBase;
    fileVersion version;
    // The file's modification time, which stands for its link time; 0 when it cannot be read.
    std::uint64_t fileTime;
};

// The modules of the process, indexed in memory set aside beforehand: the report allocates
// nothing. Meant for the reporting thread while it holds the loader's lock, so that the modules
// stay as indexed.
namespace moduleIndex {

// Reads every loaded module, in the loader's order, dropping the index of an earlier report.
void build();

// The index entry of the module mapped at start; null when the index has none (not built, or a
// module beyond its room).
const indexedModule* at(std::uint64_t start);

// Reads one module from its file, as build does.
indexedModule read(const loadedModule& module);

} // namespace moduleIndex
