#pragma once

#include <string>

// The debugger output channel. Lines go to the file named by QV_DEBUG_OUTPUT ("-" is standard
// error) and are discarded when it is unset, as when no debugger listens. Safe from any thread.
void outputDebugString(const std::string& text);
