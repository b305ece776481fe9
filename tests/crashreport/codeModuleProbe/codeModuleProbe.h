#pragma once

// A shared library for the tests: it carries a version note of its own and answers from its own
// code.

// codeModulePath as this library's code sees it.
extern "C" __attribute__((visibility("default"))) const char* codeModulePathSeenByLibrary();
