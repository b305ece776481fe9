/*
 * Packs a text behind a header byte, pads it to whole 8-byte blocks and passes each block, read as
 * two big-endian words, through XTEA with the four key words formed in the constructor.
 */
#include "support/passwordCipher.h"

#include "support/xtea.h"

#include <algorithm>

namespace {

const unsigned cycles = 32;

std::uint32_t readWord(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

void writeWord(unsigned char* p, std::uint32_t w) {
    p[0] = static_cast<unsigned char>(w >> 24);
    p[1] = static_cast<unsigned char>(w >> 16);
    p[2] = static_cast<unsigned char>(w >> 8);
    p[3] = static_cast<unsigned char>(w);
}

template <typename Cipher>
void eachBlock(std::string& data, const std::uint32_t key[4], Cipher cipher) {
    // A trailing part shorter than 8 bytes is left as it is.
    for (std::string::size_type at = 0; at + 8 <= data.size(); at += 8) {
        auto* block = reinterpret_cast<unsigned char*>(&data[at]);
        std::uint32_t v[2] = {readWord(block), readWord(block + 4)};
        cipher(cycles, v, key);
        writeWord(block, v[0]);
        writeWord(block + 4, v[1]);
    }
}

} // namespace

passwordCipher::passwordCipher(const unsigned char keyBytes[16]) {
    for (int i = 0; i < 4; ++i) {
        key[i] = readWord(keyBytes + 4 * i);
    }
}

std::string passwordCipher::encrypt(const std::string& text) const {
    unsigned char s = 0;
    for (unsigned char c : text) {
        s = static_cast<unsigned char>(s + c);
    }
    // Low three bits hold the length mod 8, bits 3 to 5 the low bits of the byte sum, bits 6 and 7
    // its top bits. For "abc" the sum is 294 mod 256 = 38, so the header is 3 | 6 << 3 | 0 = 0x33.
    unsigned char header =
        static_cast<unsigned char>((text.size() & 7) | ((s & 7) << 3) | (s & 0xC0));
    std::string data(1, static_cast<char>(header));
    data += text;
    data.resize((data.size() + 7) / 8 * 8, '\0');
    eachBlock(data, key, xteaEncipher);
    return data;
}

std::string passwordCipher::decrypt(const std::string& input) const {
    if (input.empty()) {
        return std::string();
    }
    std::string data = input;
    eachBlock(data, key, xteaDecipher);
    const std::string::size_type n = data.size();
    const unsigned h = static_cast<unsigned char>(data[0]);
    // Unsigned on purpose: a short input makes this wrap around, and the shorter length wins.
    const std::string::size_type declared = 8 * (n / 8) + (h & 7) - 8;
    return data.substr(1, std::min(n - 1, declared));
}
