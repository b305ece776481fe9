// An audit library of the dynamic loader (LD_AUDIT) that replaces a library while a program loads
// it: when the loader is about to open a file whose name ends in "/" and the name that
// QV_REPLACE_ON_LOAD gives, the file of that name with ".replacement" appended is renamed over it
// first. Once the replacement has been used up, loads go on undisturbed.

#include <cstdio>
#include <cstring>
#include <link.h>

namespace {

// The file name to replace, taken from the environment the loader hands the initialiser: this
// library's own copy of the C library may not have one.
char fileName[256];

__attribute__((constructor)) void takeTheName(int, char**, char** environment) {
    const char variable[] = "QV_REPLACE_ON_LOAD=";
    for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, variable, sizeof variable - 1) == 0) {
            std::snprintf(fileName, sizeof fileName, "/%s", *entry + sizeof variable - 1);
        }
    }
}

} // namespace

extern "C" unsigned la_version(unsigned) {
    return LAV_CURRENT;
}

extern "C" char* la_objsearch(const char* name, uintptr_t*, unsigned int flag) {
    const std::size_t length = std::strlen(name);
    const std::size_t suffix = std::strlen(fileName);
    if (flag == LA_SER_ORIG && suffix > 1 && length >= suffix &&
        std::strcmp(name + length - suffix, fileName) == 0) {
        char replacement[4096];
        if (std::snprintf(replacement, sizeof replacement, "%s.replacement", name) <
            static_cast<int>(sizeof replacement)) {
            std::rename(replacement, name);
        }
    }
    return const_cast<char*>(name);
}
