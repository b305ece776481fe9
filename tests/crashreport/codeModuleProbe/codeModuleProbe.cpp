#include "codeModuleProbe.h"

#include "crashreport/codeModulePath.h"

extern "C" const char* codeModulePathSeenByLibrary() {
    return codeModulePath();
}
