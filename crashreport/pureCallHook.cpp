#include "crashreport/pureCallHook.h"

#include <atomic>
#include <exception>
#include <unistd.h>

namespace {

std::atomic<purecallFunction> current{nullptr};

} // namespace

purecallFunction setPurecallHandler(purecallFunction handler) {
    return current.exchange(handler);
}

// The C++ run-time offers no setter for this hook: the compiler puts this function into the
// virtual table of every class with a pure virtual function, and the definition linked into the
// program comes before the run-time's own.
extern "C" [[noreturn]] void __cxa_pure_virtual() {
    if (purecallFunction handler = current.load()) {
        handler();
    }
    static const char message[] = "pure virtual method called\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    std::terminate();
}
