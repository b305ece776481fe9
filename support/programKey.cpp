/*
 * Finds the password key. examineKeyFile reads the key file once, parses it and keeps its status;
 * loadProgramKey turns that into a key, falling back to the built-in one, and
 * inspectProgramKeyFile into a report on who may reach the file. A missing file and an unusable
 * one both give the default, but only the unusable one is written to the debugger output.
 */
#include "support/programKey.h"

#include "platform/debugOutput.h"
#include "platform/fileContent.h"
#include "platform/knownFolders.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const unsigned char builtInKey[16] = {0x5A, 0x1C, 0x93, 0xE4, 0x07, 0xB2, 0x6F, 0xD8,
                                      0x31, 0xA5, 0x4E, 0x9B, 0xC0, 0x17, 0x7D, 0x62};

// More than any well-formed key file holds, with room for white space.
const std::size_t longestKeyFile = 4096;

// Takes either case, unlike hexDigitValue; -1 marks a character that is not a hexadecimal digit.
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
    // The 16 bytes are written in order as they parse, so on false the key may be partly filled;
    // callers then leave it unused.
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

// The key file as it is now: whether it exists, its status, and its key when it is taken.
struct keyFile {
    bool present = false;
    struct stat info = {};
    programKey key = {};
    // Empty when the key is taken; otherwise why not, as "cannot be read (...)".
    std::string unusable;
};

keyFile examineKeyFile(const std::string& path) {
    keyFile file;
    const fileContent read = readFileContent(path.c_str(), longestKeyFile);
    // A file that exists but cannot be opened, as with EACCES, still counts as present, so it is
    // reported rather than taken for absent.
    file.present = read.opened || (read.error != ENOENT && read.error != ENOTDIR);
    if (!file.present) {
        return file;
    }
    file.info = read.status;
    if (!read.opened) {
        // Without an open file the status comes from stat, so its owner and mode can still be
        // judged.
        stat(path.c_str(), &file.info);
    }
    if (read.error != 0) {
        file.unusable = std::string("cannot be read (") + std::strerror(read.error) + ")";
    } else if (!parseKey(read.text, file.key)) {
        file.unusable = "does not hold exactly 32 hexadecimal digits";
    }
    return file;
}

} // namespace

programKey defaultProgramKey() {
    programKey key = {};
    std::memcpy(key.bytes, builtInKey, sizeof key.bytes);
    return key;
}

programKey loadProgramKey(const std::string& path) {
    const keyFile file = examineKeyFile(path);
    if (!file.present) {
        return defaultProgramKey();
    }
    if (!file.unusable.empty()) {
        outputDebugString("The key file " + path + " " + file.unusable +
                          "; the built-in key is used.");
        return defaultProgramKey();
    }
    return file.key;
}

programKeyFileState inspectProgramKeyFile(const std::string& path) {
    const keyFile file = examineKeyFile(path);
    programKeyFileState state;
    state.present = file.present;
    if (!file.present) {
        return state;
    }
    const bool othersReachIt = (file.info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0;
    // Files owned by root are accepted: with st_uid 0 only the mode bits decide.
    const bool ownedByAnother = file.info.st_uid != 0 && file.info.st_uid != geteuid();
    state.exposed = othersReachIt || ownedByAnother;
    if (!file.unusable.empty()) {
        state.unusable = "it " + file.unusable;
    }
    return state;
}

std::string programKeyPath() {
    return commonAppDataFolder() + "/" + productFolderName + "/password.key";
}
