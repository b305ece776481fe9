#pragma once

// The full path of the module file that holds this code: the program file when the code is linked
// into a program, the shared library when it is linked into one. The text lives in one static
// buffer, filled by the first call that succeeds; later calls return the same buffer. Filling is
// not locked: the first call belongs before the threads start.
const char* codeModulePath();
