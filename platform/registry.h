#pragma once

#include <cstdint>
#include <string>

// The machine's registry, HKEY_LOCAL_MACHINE only: every key is a folder under
// $QV_ROOT/var/lib/registry/HKEY_LOCAL_MACHINE, every value a file named after it whose first
// line is the value's type and whose rest is its data (a DWORD in decimal).
class registryKey {
public:
    // Creates the key and its missing parents, or opens it. The path uses "\" between its parts,
    // as "SYSTEM\CurrentControlSet\Services". False when a part is empty, "." or "..", or holds
    // a "/", or when the folders cannot be made.
    bool create(const std::string& path);

    // Write one value of the key; a value of that name is replaced as a whole. False when the key
    // is not open, the name is not a plain file name, or the file cannot be written.
    bool setExpandString(const std::string& name, const std::string& data);
    bool setDword(const std::string& name, std::uint32_t data);

private:
    bool setValue(const std::string& name, const char* type, const std::string& data);

    std::string folder;
};
