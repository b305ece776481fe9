#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The SHA-256 hash (FIPS 180-4) of bytes given in pieces.
class sha256 {
public:
    sha256();

    void add(const void* bytes, std::size_t size);

    // The 32 bytes of the hash of everything added. Ends the hash: add no more afterwards.
    std::string finish();

private:
    void compress(const unsigned char* block);

    std::uint32_t state[8];
    unsigned char pending[64];
    std::size_t pendingSize;
    std::uint64_t totalSize;
};
