#pragma once

// Files that may lie where the service looks for its mail stack, each but the last unusable, and
// the reason the service gives for each.

#include "service/mailStack.h"
#include "tests/fixtures/commandOutput.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mailStackFiles {

// Puts a copy of the file at the path as an installer does, whole under another name first.
inline void install(const std::string& file, const std::string& path) {
    std::filesystem::copy_file(file, path + ".new",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(path + ".new", path);
}

// The build id the linker wrote into a file.
inline std::string buildIdOf(const std::string& file) {
    const std::string notes = outputOf("LC_ALL=C readelf -n '" + file + "'");
    const std::string label = "Build ID: ";
    const std::string::size_type at = notes.find(label);
    return at == std::string::npos
               ? std::string()
               : notes.substr(at + label.size(), notes.find('\n', at) - at - label.size());
}

struct unusable {
    const char* name;
    // Puts the case's file at the path, or takes it away.
    void (*put)(const std::string& path);
    // Why the library at the path cannot be used.
    std::string (*reason)(const std::string& path);
};

inline std::vector<unusable> cases() {
    return {
        {"missing", [](const std::string& path) { std::filesystem::remove(path); },
         [](const std::string& path) {
             return path + ": cannot open shared object file: No such file or directory";
         }},
        {"not an ELF file",
         [](const std::string& path) {
             std::ofstream(path + ".new")
                 << "A half-copied file, or anything else that is not a library at all.\n";
             std::filesystem::rename(path + ".new", path);
         },
         [](const std::string& path) { return path + ": invalid ELF header"; }},
        {"lacks the entry point",
         [](const std::string& path) { install(QV_BIN_DIR "/dbghelp.so", path); },
         [](const std::string&) { return std::string("it lacks qvNewSmtpMailer"); }},
        {"another build",
         [](const std::string& path) { install(QV_MAIL_STACK_OF_ANOTHER_BUILD, path); },
         [](const std::string&) {
             return "it belongs to another build than this program (build id " +
                    buildIdOf(QV_MAIL_STACK_OF_ANOTHER_BUILD) + ", expected " +
                    std::string(mailStackBuildId) + "): install the files of one build together";
         }},
    };
}

// The whole text of the failure for the library at the path.
inline std::string failure(const unusable& c, const std::string& path) {
    return "The mail library " + path + " could not be loaded: " + c.reason(path);
}

// The mail stack of this build.
inline void installGood(const std::string& path) {
    install(QV_MAIL_STACK, path);
}

} // namespace mailStackFiles
