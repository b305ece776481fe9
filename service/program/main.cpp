// The entry point of qv_service. It lives outside the service library's folder so that test
// programs, which bring their own main, can link the library.

#include "platform/narrowLocale.h"
#include "platform/serviceDispatcher.h"
#include "service/createService.h"
#include "service/serviceSupport.h"

#include <string>

int main() {
    // Before any start-up work: a stop or reload that comes meanwhile waits for the dispatcher.
    blockServiceControlSignals();
    initNarrowLocale();
    int exitCode;
    {
        serviceSupport host(std::string("Quorvel"), &createService);
        exitCode = host.run();
    }
    return exitCode;
}
