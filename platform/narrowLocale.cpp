/*
 * Takes LC_CTYPE from the environment, and falls back to C.UTF-8 when that gives none or plain C.
 */
#include "platform/narrowLocale.h"

#include <clocale>
#include <cstring>

void initNarrowLocale() {
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}
