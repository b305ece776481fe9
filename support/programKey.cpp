#include "support/programKey.h"

#include "platform/debugOutput.h"
#include "platform/knownFolders.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const unsigned char builtInKey[16] = {0x5A, 0x1C, 0x93, 0xE4, 0x07, 0xB2, 0x6F, 0xD8,
                                      0x31, 0xA5, 0x4E, 0x9B, 0xC0, 0x17, 0x7D, 0x62};

// More than any well-formed key file holds, with room for white space.
const std::size_t longestKeyFile = 4096;

int hexNibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    std::string::size_type first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// True when the text is exactly 32 hexadecimal digits, white space around them aside.
bool parseKey(const std::string& text, programKey& key) {
    std::string digits = trimmed(text);
    if (digits.size() != 2 * sizeof key.bytes) {
        return false;
    }
    for (std::size_t i = 0; i < sizeof key.bytes; ++i) {
        int high = hexNibble(digits[2 * i]);
        int low = hexNibble(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        key.bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return true;
}

// The file as it is now: whether it exists, its status, and its content (up to one byte more
// than any key file holds). An empty reason means it was read.
struct keyFile {
    bool present = false;
    struct stat info = {};
    std::string content;
    std::string unreadable;
};

keyFile readKeyFile(const std::string& path) {
    keyFile file;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.present = errno != ENOENT && errno != ENOTDIR;
        if (file.present) {
            file.unreadable = std::strerror(errno);
            stat(path.c_str(), &file.info);
        }
        return file;
    }
    file.present = true;
    fstat(fd, &file.info);
    char buffer[512];
    ssize_t n;
    while (file.content.size() <= longestKeyFile && (n = read(fd, buffer, sizeof buffer)) > 0) {
        file.content.append(buffer, static_cast<std::size_t>(n));
    }
    if (n < 0) {
        file.unreadable = std::strerror(errno);
    }
    close(fd);
    return file;
}

} // namespace

programKey defaultProgramKey() {
    programKey key;
    std::memcpy(key.bytes, builtInKey, sizeof key.bytes);
    return key;
}

programKey loadProgramKey(const std::string& path) {
    keyFile file = readKeyFile(path);
    programKey key;
    if (!file.present) {
        return defaultProgramKey();
    }
    if (!file.unreadable.empty()) {
        outputDebugString("The key file " + path + " cannot be read (" + file.unreadable +
                          "); the built-in key is used.");
        return defaultProgramKey();
    }
    if (!parseKey(file.content, key)) {
        outputDebugString(
            "The key file " + path +
            " does not hold exactly 32 hexadecimal digits; the built-in key is used.");
        return defaultProgramKey();
    }
    return key;
}

programKeyFileState inspectProgramKeyFile(const std::string& path) {
    keyFile file = readKeyFile(path);
    programKeyFileState state;
    state.present = file.present;
    if (!file.present) {
        return state;
    }
    const bool othersReachIt = (file.info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0;
    const bool ownedByAnother = file.info.st_uid != 0 && file.info.st_uid != geteuid();
    state.exposed = othersReachIt || ownedByAnother;
    programKey key;
    if (!file.unreadable.empty()) {
        state.unusable = "it cannot be read (" + file.unreadable + ")";
    } else if (!parseKey(file.content, key)) {
        state.unusable = "it does not hold exactly 32 hexadecimal digits";
    }
    return state;
}

std::string programKeyPath() {
    return commonAppDataFolder() + "/" + productFolderName + "/password.key";
}
