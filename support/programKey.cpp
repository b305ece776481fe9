#include "support/programKey.h"

#include "platform/debugOutput.h"
#include "platform/knownFolders.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

const unsigned char builtInKey[16] = {0x5A, 0x1C, 0x93, 0xE4, 0x07, 0xB2, 0x6F, 0xD8,
                                      0x31, 0xA5, 0x4E, 0x9B, 0xC0, 0x17, 0x7D, 0x62};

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

} // namespace

programKey defaultProgramKey() {
    programKey key;
    std::memcpy(key.bytes, builtInKey, sizeof key.bytes);
    return key;
}

programKey loadProgramKey(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return defaultProgramKey();
    }
    std::string digits = trimmed(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    programKey key;
    bool wellFormed = digits.size() == 2 * sizeof key.bytes;
    for (std::size_t i = 0; wellFormed && i < sizeof key.bytes; ++i) {
        int high = hexNibble(digits[2 * i]);
        int low = hexNibble(digits[2 * i + 1]);
        wellFormed = high >= 0 && low >= 0;
        key.bytes[i] = static_cast<unsigned char>((high << 4) | (low & 0x0F));
    }
    if (!wellFormed) {
        outputDebugString(
            "The key file " + path +
            " does not hold exactly 32 hexadecimal digits; the built-in key is used.");
        return defaultProgramKey();
    }
    return key;
}

std::string programKeyPath() {
    return commonAppDataFolder() + "/" + productFolderName + "/password.key";
}
