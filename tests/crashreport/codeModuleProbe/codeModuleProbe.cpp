/*
 * Calls codeModulePath from the probe library's own code, for the tests.
 */
#include "codeModuleProbe.h"

#include "crashreport/moduleinfo/codeModulePath.h"

extern "C" const char* codeModulePathSeenByLibrary() {
    return codeModulePath();
}
