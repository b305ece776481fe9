/*
 * Reads a file in chunks of at most 64 KiB until its end, a failed read, or one byte past the
 * limit. A failed fstat leaves the status zeroed while the read goes on.
 */
#include "platform/fileContent.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

fileContent readFileContent(const char* path, std::size_t limit, int flags) {
    fileContent file;
    int fd = open(path, O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    file.opened = true;
    if (fstat(fd, &file.status) != 0) {
        file.status = {};
    }
    const std::size_t chunk = 64 * 1024;
    while (file.text.size() <= limit) {
        const std::size_t had = file.text.size();
        // The last chunk asks only for what reaches limit + 1: limit 10 with 4 bytes read asks for
        // 7. So text never grows beyond limit + 1 bytes.
        const std::size_t room = limit - had < chunk ? limit - had + 1 : chunk;
        file.text.resize(had + room);
        const ssize_t n = read(fd, &file.text[had], room);
        // errno is saved before the resize, which could change it.
        const int error = errno;
        file.text.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0) {
            file.error = error;
        }
        if (n <= 0) {
            break;
        }
    }
    close(fd);
    return file;
}
