#include "platform/registry.h"

#include "platform/knownFolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPlainName(const std::string& part) {
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

} // namespace

bool registryKey::create(const std::string& path) {
    folder.clear();
    std::string target = registryFolder() + "/HKEY_LOCAL_MACHINE";
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (!isPlainName(part)) {
            return false;
        }
        target += "/" + part;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (error || !std::filesystem::is_directory(target, error)) {
        return false;
    }
    folder = target;
    return true;
}

bool registryKey::setExpandString(const std::string& name, const std::string& data) {
    return setValue(name, "REG_EXPAND_SZ", data);
}

bool registryKey::setDword(const std::string& name, std::uint32_t data) {
    return setValue(name, "REG_DWORD", std::to_string(data));
}

bool registryKey::setValue(const std::string& name, const char* type, const std::string& data) {
    if (folder.empty() || !isPlainName(name)) {
        return false;
    }
    std::string temporary = folder + "/.valueXXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // Readable by everyone, as the registry's machine keys are.
    fchmod(fd, 0644);
    std::string content = std::string(type) + "\n" + data;
    bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    written = close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), (folder + "/" + name).c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
