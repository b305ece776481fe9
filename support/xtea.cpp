/*
 * Enciphers and deciphers one XTEA block over a chosen number of cycles, picking key words by a
 * running sum.
 */
#include "support/xtea.h"

namespace {
const std::uint32_t delta = 0x9E3779B9;
}

void xteaEncipher(unsigned cycles, std::uint32_t v[2], const std::uint32_t key[4]) {
    std::uint32_t v0 = v[0], v1 = v[1], sum = 0;
    for (unsigned i = 0; i < cycles; ++i) {
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        sum += delta;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    }
    v[0] = v0;
    v[1] = v1;
}

void xteaDecipher(unsigned cycles, std::uint32_t v[2], const std::uint32_t key[4]) {
    // The sum encipher ends on, wrapped modulo 2 to the 32nd; the steps then run in reverse, so
    // cycles and key must match.
    std::uint32_t v0 = v[0], v1 = v[1], sum = delta * cycles;
    for (unsigned i = 0; i < cycles; ++i) {
        v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        sum -= delta;
        v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
    }
    v[0] = v0;
    v[1] = v1;
}
