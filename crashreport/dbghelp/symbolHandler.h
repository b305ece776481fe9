#pragma once

#include <cstdint>
#include <elfutils/libdwfl.h>
#include <string>

// The symbol handler's state, shared by the library's functions: one handler per process, used
// from one thread at a time (the one that starts it, and later the one that reports a crash).
namespace symbolHandler {

// Null before SymInitialize and after SymCleanup.
Dwfl* session();

std::uint32_t options();

// The module that holds address; when none does, the process's modules are reported again once,
// for modules loaded since the handler started. Null without a handler or module.
Dwfl_Module* moduleAt(std::uint64_t address);

// The instruction address set by SymSetContext, 0 before.
std::uint64_t contextAddress();

// Writes the line to the debugger output when the options ask for it.
void debugLine(const std::string& text);

} // namespace symbolHandler
