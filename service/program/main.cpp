// The entry point of qv_service. It lives outside the service library's folder so that test
// programs, which bring their own main, can link the library.

#include "platform/alternateSignalStack.h"
#include "platform/narrowLocale.h"
#include "platform/serviceDispatcher.h"
#include "service/createService.h"
#include "service/mailStack.h"
#include "service/serviceSupport.h"

#include <cstdio>
#include <string>

namespace {

// Before any start-up work, also the set-up of the program and its libraries that runs before
// main (reading the password key among it): a stop or reload that comes meanwhile waits for the
// dispatcher instead of ending the process.
void blockControlsFirst(int, char**, char**) {
    blockServiceControlSignals();
}

} // namespace

// Functions in this section run before every initialiser of the program and of its libraries.
__attribute__((section(".preinit_array"),
               used)) void (*const controlsBlockedFirst)(int, char**, char**) = &blockControlsFirst;

int main(int argc, char**) {
    // Refused before anything is written (the event source's registration, the pid file, an
    // event), so that an admin who asks for help starts nothing.
    if (argc > 1) {
        std::fputs("usage: qv_service\n"
                   "The service Quorvel takes no arguments, so it did not start. Started without "
                   "any, it runs in the foreground until it is stopped; sc controls it (sc query "
                   "Quorvel, sc control Quorvel stop).\n",
                   stderr);
        return serviceExit::usage;
    }
    // The dispatcher's thread: a stack overflow here is reported as on every other thread.
    alternateSignalStack signalStack;
    initNarrowLocale();
    // The mail library of this build is checked and kept now, before any mail: a new build
    // installed while the service runs renames its own into place, and mail goes on through
    // this one.
    programMailStack();
    int exitCode;
    {
        serviceSupport host(std::string("Quorvel"), &createService);
        exitCode = host.run();
    }
    return exitCode;
}
