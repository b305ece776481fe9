/*
 * Computes a SHA-256 hash in pieces: add collects bytes in a 64-byte buffer and hands each full
 * one to compress, which folds it into the eight-word state. finish feeds the padding and the bit
 * length through add itself, so the last block takes the same path, then reads the state out
 * big-endian.
 */
#include "support/sha256.h"

#include <cstring>

namespace {

// The 64 SHA-256 round constants, one per round of compress.
const std::uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// bits must lie in 1 to 31, as a shift by 32 is undefined for a 32-bit value; the calls here pass
// 2 to 25.
std::uint32_t rotateRight(std::uint32_t value, unsigned bits) {
    return (value >> bits) | (value << (32 - bits));
}

} // namespace

sha256::sha256()
    : state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      pending{}, pendingSize(0), totalSize(0) {}

void sha256::add(const void* bytes, std::size_t size) {
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    totalSize += size;
    while (size > 0) {
        // The smaller of the input left and the room left: with 60 pending and 10 given, 4 fill
        // the block, it is compressed, then 6 start the next.
        const std::size_t taken =
            size < sizeof pending - pendingSize ? size : sizeof pending - pendingSize;
        std::memcpy(pending + pendingSize, next, taken);
        pendingSize += taken;
        next += taken;
        size -= taken;
        if (pendingSize == sizeof pending) {
            compress(pending);
            pendingSize = 0;
        }
    }
}

std::string sha256::finish() {
    // Taken before padding, since the padding goes through add and raises totalSize.
    const std::uint64_t bits = totalSize * 8;
    // A one bit, zeros up to 8 bytes before a block's end, then the length in bits, big-endian.
    const unsigned char one = 0x80;
    add(&one, 1);
    const unsigned char zero = 0;
    // Stops at 56 pending; if the one bit left more than 56, the zeros fill and compress that
    // block and count on from 0 in a fresh one.
    while (pendingSize != sizeof pending - 8) {
        add(&zero, 1);
    }
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) {
        length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    }
    // This makes exactly 64 pending, so add compresses the last block and the state holds the
    // final hash.
    add(length, sizeof length);
    std::string hash(32, '\0');
    // Byte 5, for example, is bits 16 to 23 of state[1].
    for (int i = 0; i < 32; ++i) {
        hash[i] = static_cast<char>(state[i / 4] >> (24 - 8 * (i % 4)));
    }
    return hash;
}

void sha256::compress(const unsigned char* block) {
    std::uint32_t schedule[64];
    for (int i = 0; i < 16; ++i) {
        schedule[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
                      std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    }
    // Expands to 64 words; all sums wrap modulo 2 to the 32nd.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotateRight(schedule[i - 15], 7) ^
                                 rotateRight(schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
        const std::uint32_t s1 = rotateRight(schedule[i - 2], 17) ^
                                 rotateRight(schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + roundConstants[i] + schedule[i];
        const std::uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adds onto the state from before the block, so each block builds on the earlier ones.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}
