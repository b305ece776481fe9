#pragma once

#include <cstdint>

// The XTEA block cipher on one 64-bit block held as two words, changed in place.
void xteaEncipher(unsigned cycles, std::uint32_t v[2], const std::uint32_t key[4]);
void xteaDecipher(unsigned cycles, std::uint32_t v[2], const std::uint32_t key[4]);
