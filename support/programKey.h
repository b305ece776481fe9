#pragma once

#include <string>

// The 16-byte key of the password cipher. It is a setting: the file "password.key" in the
// configuration folder holds it as 32 hexadecimal digits; without that file, the built-in
// default is used. All three programs follow the same rule, so they read each other's files.

struct programKey {
    unsigned char bytes[16];
};

// The built-in default.
programKey defaultProgramKey();

// The key from the file at path when the file exists and holds exactly 32 hexadecimal digits
// (either case, surrounding white space allowed); otherwise the default. A file that exists but
// is malformed is never half-used: it is ignored as a whole and the reason is written to the
// debugger output.
programKey loadProgramKey(const std::string& path);

// What the programs tell an administrator about the key file.
struct programKeyFileState {
    bool present = false;
    // Users other than its owner may read or change it, or it belongs to a user other than the
    // program's own and root: the stored password is then not protected.
    bool exposed = false;
    // Empty when its key is taken; otherwise why the file is not used, as "it ...".
    std::string unusable;
};

programKeyFileState inspectProgramKeyFile(const std::string& path);

// "password.key" in the configuration folder.
std::string programKeyPath();
