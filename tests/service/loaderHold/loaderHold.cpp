// An audit library of the dynamic loader (LD_AUDIT): the loader maps it, and runs its initialiser,
// before the libraries of the program it starts. Its initialiser holds the start there, inside the
// loader's step, until a writer opens the FIFO that QV_LOADER_HOLD names.

#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

extern "C" unsigned la_version(unsigned) {
    return LAV_CURRENT;
}

namespace {

// The loader hands its initialisers the environment; its own copy of the C library may not have
// one yet.
__attribute__((constructor)) void holdTheStart(int, char**, char** environment) {
    const char name[] = "QV_LOADER_HOLD=";
    for (char** variable = environment; variable != nullptr && *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, name, sizeof name - 1) == 0) {
            int fifo = open(*variable + sizeof name - 1, O_RDONLY | O_CLOEXEC);
            if (fifo >= 0) {
                close(fifo);
            }
        }
    }
}

} // namespace
