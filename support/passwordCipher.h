#pragma once

#include <cstdint>
#include <string>

// Enciphers a text with XTEA in 8-byte blocks, behind a one-byte header that records the text's
// length modulo 8 and a few bits of its checksum, padded with zero bytes.
class passwordCipher {
public:
    // Forms the four key words big-endian from the 16 bytes.
    explicit passwordCipher(const unsigned char keyBytes[16]);

    std::string encrypt(const std::string& text) const;

    // Never fails: a wrong key or damaged input gives a wrong text of some length. An empty input
    // has no header and gives the empty text.
    std::string decrypt(const std::string& data) const;

private:
    std::uint32_t key[4];
};
