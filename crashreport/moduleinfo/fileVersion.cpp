/*
 * Reads the eight version numbers through elfFile, using modulePath's file for a null name. The
 * numbers stay -1 unless the note is read; read numbers range from 0 to 65535.
 */
#include "crashreport/moduleinfo/fileVersion.h"

#include "crashreport/moduleinfo/elfFile.h"
#include "support/modulePath.h"

#include <cstdint>

fileVersion getFileVersion(const char* fileName) {
    return getFileVersion(elfFile(fileName != nullptr ? fileName : modulePath()));
}

fileVersion getFileVersion(const elfFile& file) {
    fileVersion version = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::uint16_t numbers[8];
    if (file.versionNote(numbers)) {
        version = {numbers[0], numbers[1], numbers[2], numbers[3],
                   numbers[4], numbers[5], numbers[6], numbers[7]};
    }
    return version;
}
