#include "support/modulePath.h"

#include "platform/moduleFileName.h"

#include <climits>

namespace {
char buffer[PATH_MAX + 1];

// Filled before main, so that later calls from any thread only read.
const char* const filledAtStart = modulePath();
} // namespace

const char* modulePath() {
    if (buffer[0] == '\0') {
        moduleFileName(buffer, sizeof buffer);
    }
    return buffer;
}
