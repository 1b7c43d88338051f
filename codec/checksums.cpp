#include "codec/checksums.h"

#include <algorithm>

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

uint32_t adler32(const uint8_t* data, int64_t length, uint32_t adler) {
    constexpr uint32_t kModulus = 65521;
    constexpr int64_t kBlock = 5552;  // largest block whose sums can not overflow 32 bits
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    while (length > 0) {
        int64_t block = std::min(length, kBlock);
        length -= block;
        for (; block >= 4; block -= 4, data += 4) {
            s1 += data[0];
            s2 += s1;
            s1 += data[1];
            s2 += s1;
            s1 += data[2];
            s2 += s1;
            s1 += data[3];
            s2 += s1;
        }
        for (; block > 0; --block) {
            s1 += *data++;
            s2 += s1;
        }
        s1 %= kModulus;
        s2 %= kModulus;
    }
    return (s2 << 16) | s1;
}

}  // namespace qv
