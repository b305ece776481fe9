#pragma once

// The interface of the debug-help library: a shared library of ours, installed next to the
// programs, that walks stacks and looks up symbols and source lines. The crash report binds its
// functions by name at run time (dbghelpBinder), so that a program without the library still
// reports its crashes. Every function returns 0 (false, or a null pointer) on failure with errno
// set; ENOSYS means the library does not do this at all.

#include <cstdint>
#include <sys/types.h>
#include <ucontext.h>

// Options of the symbol handler.
constexpr std::uint32_t symoptUndname = 0x00000002;       // names without decoration
constexpr std::uint32_t symoptDeferredLoads = 0x00000004; // read a module's symbols when needed
constexpr std::uint32_t symoptDebug = 0x80000000;         // failures to the debugger output

// One frame of a walk, and the walk's own state between calls.
struct stackFrame {
    // Set by the caller before the first call: the context is a signal's, so its program counter
    // is the interrupted instruction itself.
    bool signalContext;
    // Filled by each successful call.
    std::uint64_t pc;
    std::uint64_t stack;
    // pc is the address of the instruction that was running (the first frame, or the one a
    // signal interrupted), not a return address.
    bool exactPc;
    // What SymFunctionTableAccess gave for pc; null when the code has no unwind entry.
    const void* functionTableEntry;
    // The walk's state; zeroed by the caller before the first call.
    bool started;
    bool nextIsExact;
    std::uint32_t depth;
    alignas(16) unsigned char state[2048];
};

typedef const void* (*functionTableAccessRoutine)(pid_t process, std::uint64_t address);
typedef std::uint64_t (*getModuleBaseRoutine)(pid_t process, std::uint64_t address);

struct symbolInfo {
    std::uint32_t sizeOfStruct; // sizeof(symbolInfo)
    std::uint64_t address;
    std::uint64_t size;
    std::uint64_t moduleBase;
    std::uint32_t nameLength;
    // Set by the caller: the room for the name behind the structure, terminator not counted.
    std::uint32_t maxNameLength;
    char name[1];
};

struct lineInfo {
    std::uint32_t sizeOfStruct; // sizeof(lineInfo)
    std::uint32_t lineNumber;
    // Valid until SymCleanup.
    const char* fileName;
    std::uint64_t address;
};

typedef int (*enumerateLoadedModulesCallback)(const char* moduleName, std::uint64_t base,
                                              std::uint64_t size, void* userContext);
typedef int (*enumerateSymbolsCallback)(const symbolInfo* symbol, void* userContext);
typedef int (*enumerateSourceFilesCallback)(const char* fileName, void* userContext);
typedef int (*enumerateSourceLinesCallback)(const lineInfo* line, void* userContext);

// The names the library exports for the binder.
#pragma GCC visibility push(default)
extern "C" {

// One step of the walk through the stack of `context`, which must stay unchanged, as must the
// stack it describes, for the whole walk. The first call gives the innermost frame, every later
// call the next one outwards; false at the end. A frame whose code lies in no module (as
// getModuleBase says) ends the walk before it, except the first; a frame without an unwind entry
// (as functionTableAccess says) is given but is the last. When the first frame runs where no code
// lies (after a call or a jump there), the walk goes on from the first word at or above the stack
// pointer that points into code right after a call instruction, taken for its caller's return
// address. Allocates nothing.
int StackWalk(pid_t process, stackFrame* frame, const ucontext_t* context,
              functionTableAccessRoutine functionTableAccess, getModuleBaseRoutine getModuleBase);
// The unwind entry of the function at address; valid until the next call.
const void* SymFunctionTableAccess(pid_t process, std::uint64_t address);
// Where the module that holds address is mapped; 0 when none does.
std::uint64_t SymGetModuleBase(pid_t process, std::uint64_t address);
// The source line of address; displacement from the line's first instruction.
int SymGetLineFromAddr(pid_t process, std::uint64_t address, std::uint64_t* displacement,
                       lineInfo* line);
// Every loaded module, in the loader's order, until the callback returns 0.
int EnumerateLoadedModules(pid_t process, enumerateLoadedModulesCallback callback,
                           void* userContext);
// Adds a module file mapped at base to the symbol handler; its base, or 0.
std::uint64_t SymLoadModule(pid_t process, const char* imageName, const char* moduleName,
                            std::uint64_t base, std::uint64_t size);
std::uint32_t SymGetOptions();
// Returns the options now in force.
std::uint32_t SymSetOptions(std::uint32_t options);
// Starts the symbol handler of the process, with the folders (":" between them) where separate
// debugging files may lie; invadeProcess registers every module already loaded.
int SymInitialize(pid_t process, const char* searchPath, int invadeProcess);
// The symbol that holds address; displacement from its start.
int SymFromAddr(pid_t process, std::uint64_t address, std::uint64_t* displacement,
                symbolInfo* symbol);
// The instruction address whose module SymEnumSymbols takes when given the base 0.
int SymSetContext(pid_t process, std::uint64_t instructionAddress);
// The symbols of the module at moduleBase whose names match mask (shell wildcards; null: all).
int SymEnumSymbols(pid_t process, std::uint64_t moduleBase, const char* mask,
                   enumerateSymbolsCallback callback, void* userContext);
// Type information is not kept: fails with ENOSYS.
int SymGetTypeInfo(pid_t process, std::uint64_t moduleBase, std::uint32_t typeId, int request,
                   void* info);
int SymCleanup(pid_t process);
// No dump format exists here: fails with ENOSYS.
int MiniDumpWriteDump(pid_t process, int fd, int dumpType);
int SymSetSearchPath(pid_t process, const char* searchPath);
// The source files of the module at moduleBase whose names match mask (null: all).
int SymEnumSourceFiles(pid_t process, std::uint64_t moduleBase, const char* mask,
                       enumerateSourceFilesCallback callback, void* userContext);
// The lines of the module at moduleBase, those of one source file when fileName is set.
int SymEnumSourceLines(pid_t process, std::uint64_t moduleBase, const char* fileName,
                       enumerateSourceLinesCallback callback, void* userContext);
}
#pragma GCC visibility pop
