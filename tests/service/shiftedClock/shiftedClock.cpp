// Preloaded into a service under test: the wall clock that the toolkit's dates are read from
// (gettimeofday) runs ahead by the seconds written in the file that QV_CLOCK_SHIFT names, read
// anew at each call, so that a test lets hours pass in a running service. The clock that the file
// system stamps changes with (clock_gettime) stays as it is.

#include <cstdlib>
#include <fcntl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

long long shiftSeconds() {
    const char* file = std::getenv("QV_CLOCK_SHIFT");
    if (file == nullptr) {
        return 0;
    }
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char text[32];
    ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0) {
        return 0;
    }
    text[length] = '\0';
    return std::strtoll(text, nullptr, 10);
}

} // namespace

extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict) noexcept {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tv->tv_sec = now.tv_sec + shiftSeconds();
    tv->tv_usec = now.tv_nsec / 1000;
    return 0;
}
