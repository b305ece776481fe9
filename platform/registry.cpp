/*
 * Maps registry keys to folders and values to small files. create turns a backslash path into
 * nested folders and remembers the last one, and each setter then writes one file inside it: the
 * type on the first line, then the data.
 */
#include "platform/registry.h"

#include "platform/fileCreation.h"
#include "platform/knownFolders.h"

namespace {

// Refuses names that could climb out of the key's folder or split into two folders; an embedded
// NUL is refused as well, since a C path ends at it.
bool isPlainName(const std::string& part) {
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

} // namespace

bool registryKey::create(const std::string& path) {
    // Cleared first so that a failed create leaves the key closed, and every later set then fails.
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
    if (!createFolders(target)) {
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
    // Readable by everyone, as the registry's machine keys are.
    return replaceFile(folder + "/" + name, std::string(type) + "\n" + data);
}
