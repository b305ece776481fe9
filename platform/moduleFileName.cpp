/*
 * Reads the executable's path from the /proc/self/exe link and terminates it here, one byte short
 * of the buffer.
 */
#include "platform/moduleFileName.h"

#include <unistd.h>

void moduleFileName(char* buffer, std::size_t size) {
    if (size == 0) {
        return;
    }
    ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
    buffer[length < 0 ? 0 : length] = '\0';
}
