#pragma once

// The version numbers of a program or shared library file, read from its version note (written by
// the build's qv_version_note). A number that could not be read is -1.
struct fileVersion {
    // The file version a.b.c.d.
    int a, b, c, d;
    // The product version e.f.g.h.
    int e, f, g, h;
};

// The version numbers of fileName; null means the executable's own file. All eight are -1 when the
// file cannot be read or carries no version note. Uses no allocation and only system calls that a
// signal handler may make.
fileVersion getFileVersion(const char* fileName);

class elfFile;
// The same of a file already open.
fileVersion getFileVersion(const elfFile& file);
