/*
 * Builds each machine-wide folder by appending a fixed system path to the prefix taken from
 * QV_ROOT, so all of them move together when it is set.
 */
#include "platform/knownFolders.h"

#include <cstdlib>

std::string qvRootPrefix() {
    const char* root = std::getenv("QV_ROOT");
    std::string prefix = root ? root : "";
    // Trailing slashes are dropped so the appended path never doubles one: "/tmp/x//" becomes
    // "/tmp/x", and "//" becomes "/", which is cleared below.
    while (prefix.size() > 1 && prefix.back() == '/') {
        prefix.pop_back();
    }
    // "/" alone means the real root, which is the same as no prefix at all.
    if (prefix == "/") {
        prefix.clear();
    }
    return prefix;
}

std::string commonAppDataFolder() {
    return qvRootPrefix() + "/etc";
}

std::string systemSettingsFolder() {
    return qvRootPrefix() + "/etc";
}

std::string eventLogFolder() {
    return qvRootPrefix() + "/var/log/eventlog";
}

std::string registryFolder() {
    return qvRootPrefix() + "/var/lib/registry";
}

std::string runStateFolder() {
    return qvRootPrefix() + "/run";
}

const char* const productFolderName = "Quorvel";
