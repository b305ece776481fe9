#pragma once

#include <memory>
#include <string>

class wxFileConfig;

// The audio recorder's settings file, read only for the root of its recordings. The file is never
// written.
class loggerIni {
public:
    // Opens the file; a missing one reads as empty.
    loggerIni();
    ~loggerIni();

    // Key LocalPath of section [storage paths], as the bytes of the path; empty when there is
    // none. Backslashes are taken as they stand.
    std::string localPath();

    // Why localPath is empty, as a clause on the file: "it does not exist", "it cannot be read
    // (REASON)", "it has no section [storage paths]", "its section [storage paths] has no key
    // LocalPath" or "its key LocalPath is empty"; empty when it gives a path.
    std::string whyNoLocalPath();

    // "logger.ini" in the folder where the recorder keeps its settings.
    static std::string loggerIniPath();

private:
    std::unique_ptr<wxFileConfig> file;
    // A file without a byte-order mark is read byte for byte: the recorder writes its paths in
    // its own code page, and a folder is named by the bytes, whatever text they would decode to.
    bool byteForByte;
    // Why the file gives no LocalPath at all (it cannot be read, or it lacks the section or the
    // key), as whyNoLocalPath says it; empty when it has the key.
    std::string absent;
};
