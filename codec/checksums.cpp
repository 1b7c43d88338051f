#include "codec/checksums.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr int kCrcSlices = 8;  // eight bytes per step; same CRC as one byte per step

struct CrcTables {
    uint32_t t[kCrcSlices][256];
};

constexpr CrcTables makeCrcTables() {
    CrcTables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
        tables.t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
        for (int s = 1; s < kCrcSlices; ++s) {
            uint32_t prev = tables.t[s - 1][n];
            tables.t[s][n] = (prev >> 8) ^ tables.t[0][prev & 0xFF];
        }
    }
    return tables;
}

constexpr CrcTables kCrc = makeCrcTables();

static_assert(kCrc.t[0][1] == 0x77073096u, "CRC-32 table");

}  // namespace

uint32_t crc32Update(uint32_t crc, const uint8_t* data, int64_t length) {
    uint32_t c = ~crc;
    int64_t k = 0;
    for (; k + 8 <= length; k += 8) {
        uint32_t lo = c ^ (uint32_t(data[k]) | uint32_t(data[k + 1]) << 8 | uint32_t(data[k + 2]) << 16 |
                           uint32_t(data[k + 3]) << 24);
        c = kCrc.t[7][lo & 0xFF] ^ kCrc.t[6][(lo >> 8) & 0xFF] ^ kCrc.t[5][(lo >> 16) & 0xFF] ^
            kCrc.t[4][lo >> 24] ^ kCrc.t[3][data[k + 4]] ^ kCrc.t[2][data[k + 5]] ^ kCrc.t[1][data[k + 6]] ^
            kCrc.t[0][data[k + 7]];
    }
    for (; k < length; ++k) c = kCrc.t[0][(c ^ data[k]) & 0xFF] ^ (c >> 8);
    return ~c;
}

namespace {

constexpr uint32_t kAdlerModulus = 65521;
// The largest number of bytes after which the 32-bit sums of a byte-by-byte
// pass can not yet have overflowed, from sums below the modulus.
constexpr int64_t kAdlerBlock = 5552;

// Adds bytes to the running sums one by one; the caller keeps the count small
// enough that s2 can not overflow.
inline void adlerBytes(const uint8_t* data, int64_t count, uint32_t& s1, uint32_t& s2) {
    for (; count >= 4; count -= 4, data += 4) {
        s1 += data[0];
        s2 += s1;
        s1 += data[1];
        s2 += s1;
        s1 += data[2];
        s2 += s1;
        s1 += data[3];
        s2 += s1;
    }
    for (; count > 0; --count) {
        s1 += *data++;
        s2 += s1;
    }
}

#if defined(__SSE2__)
constexpr int64_t kAdlerStep = 32;

// Adds steps * 32 bytes to the sums (below 2^16 on entry, reduced on
// return), steps at most kAdlerBlock / 32. Within a step of 32 bytes x[i],
// s2 grows by 32 * s1 + sum (32 - i) * x[i] and s1 by sum x[i]; the vector
// lanes keep the sum of the bytes, the sum of the running byte sums before
// each step and the weighted sums, and are folded into s1 and s2 at the end.
void adlerSteps(const uint8_t* data, int64_t steps, uint32_t& s1, uint32_t& s2) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights0 = _mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25);
    const __m128i weights1 = _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17);
    const __m128i weights2 = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weights3 = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i byteSum = zero;     // bytes of the steps so far
    __m128i earlierSums = zero;  // byteSum before each step, summed
    __m128i weighted = zero;
    for (int64_t k = 0; k < steps; ++k, data += kAdlerStep) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16));
        earlierSums = _mm_add_epi32(earlierSums, byteSum);
        byteSum = _mm_add_epi32(byteSum, _mm_add_epi32(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)));
        const __m128i wa = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(a, zero), weights0),
                                         _mm_madd_epi16(_mm_unpackhi_epi8(a, zero), weights1));
        const __m128i wb = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(b, zero), weights2),
                                         _mm_madd_epi16(_mm_unpackhi_epi8(b, zero), weights3));
        weighted = _mm_add_epi32(weighted, _mm_add_epi32(wa, wb));
    }
    alignas(16) uint32_t lanes[3][4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), byteSum);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), earlierSums);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), weighted);
    uint64_t sums[3] = {0, 0, 0};
    for (int v = 0; v < 3; ++v)
        for (int l = 0; l < 4; ++l) sums[v] += lanes[v][l];
    // Some 2^33 at most for a full block: no overflow in 64 bits.
    const uint64_t wide2 = uint64_t(s2) + uint64_t(steps) * kAdlerStep * s1 + kAdlerStep * sums[1] + sums[2];
    s1 = uint32_t((s1 + sums[0]) % kAdlerModulus);
    s2 = uint32_t(wide2 % kAdlerModulus);
}
#endif

}  // namespace

uint32_t adler32(const uint8_t* data, int64_t length, uint32_t adler) {
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    while (length > 0) {
        int64_t block = std::min(length, kAdlerBlock);
        length -= block;
#if defined(__SSE2__)
        const int64_t steps = block / kAdlerStep;
        if (steps > 0) {
            adlerSteps(data, steps, s1, s2);
            data += steps * kAdlerStep;
            block -= steps * kAdlerStep;
        }
#endif
        adlerBytes(data, block, s1, s2);
        data += block;
        s1 %= kAdlerModulus;
        s2 %= kAdlerModulus;
    }
    return (s2 << 16) | s1;
}

}  // namespace qv
