#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>

// A file read whole into memory, as the programs read their key, status and configuration files.
struct fileContent {
    // Whether the file could be opened; status then holds what it was (zeros when that could not
    // be read).
    bool opened = false;
    struct stat status = {};
    // errno of the open or read that failed; 0 when the file was read to its end or its limit.
    int error = 0;
    // What was read, also before a read failed.
    std::string text;
};

// Reads the file at path, at most limit bytes and one more, so that a longer file shows. flags are
// added to those of the open (O_NOFOLLOW refuses a link).
fileContent readFileContent(const char* path, std::size_t limit, int flags = 0);
