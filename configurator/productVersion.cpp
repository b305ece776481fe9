#include "configurator/productVersion.h"

#include "crashreport/moduleinfo/codeModulePath.h"

#include <fstream>
#include <sstream>

std::string readVersionFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    // Copying fails on a file that cannot be opened or read (a folder, say) and on an empty one:
    // each gives "".
    if (!(content << file.rdbuf())) {
        return std::string();
    }
    return content.str();
}

std::string readProductVersion() {
    return readVersionFile(std::string(codeModulePath()) + ".pver");
}
