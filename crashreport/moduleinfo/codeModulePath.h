#pragma once

#include <string>

// The full path of the module file that holds this code: the program file when the code is linked
// into a program, the shared library when it is linked into one. The text lives in one static
// buffer, filled by the first call that succeeds; later calls return the same buffer. Filling is
// not locked: the first call belongs before the threads start.
const char* codeModulePath();

// The folder of codeModulePath with its trailing "/", where the files that go with the module lie;
// empty when that path is unknown. Allocates: for start-up, never for a crash.
std::string codeModuleFolder();
