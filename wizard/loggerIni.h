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

    // Key LocalPath of section [storage paths]; empty when there is none. Backslashes are taken
    // as they stand.
    std::string localPath();

    // "logger.ini" in the folder where the recorder keeps its settings.
    static std::string loggerIniPath();

private:
    std::unique_ptr<wxFileConfig> file;
};
