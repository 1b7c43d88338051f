// CRC-32 (ZIP members, PNG chunks) and Adler-32 (zlib streams).
#pragma once

#include <cstdint>

namespace qv {

// The common reflected CRC-32 (polynomial 0xEDB88320). crc32Update continues
// a CRC over more bytes: crc32Update(crc32Of(a), b) equals the CRC of a then b;
// the CRC of no bytes is 0. The table is built at compile time, so any number
// of threads may use it at once without set-up.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, int64_t length);
inline uint32_t crc32Of(const uint8_t* data, int64_t length) { return crc32Update(0, data, length); }

// Adler-32 of data, continuing from adler (1 for a fresh sum).
uint32_t adler32(const uint8_t* data, int64_t length, uint32_t adler = 1);

}  // namespace qv
