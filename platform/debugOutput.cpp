#include "platform/debugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

void outputDebugString(const std::string& text) {
    const char* target = std::getenv("QV_DEBUG_OUTPUT");
    if (target == nullptr || *target == '\0') {
        return;
    }
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::string line = text;
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }
    if (std::strcmp(target, "-") == 0) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        return;
    }
    if (FILE* file = std::fopen(target, "a")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}
