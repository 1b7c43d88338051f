// PNG encoder with its own single-block fixed-Huffman deflate, CRC-32 and
// Adler-32. The archives of the condenser and the mask writer compress with
// the same deflateFixed and check their members with the same CRC-32.
#pragma once

#include <cstdint>

#include "runtime/bytes.h"
#include "runtime/containers.h"

namespace qv {

// One picture handed to a writer: 8-bit R G B per pixel, rows top to bottom.
struct PngJob {
    ByteArray rgb;     // width * height * 3 bytes; freed and emptied by writePng
    int32_t width = 0;
    int32_t height = 0;
    String fileName;   // UTF-8
    bool failed = false;  // set by writePng when open, write or close failed
};

// Pixels per metre in the pHYs chunk: 300 dpi.
constexpr uint32_t kPngPixelsPerMetre = 11811;

// Encodes and writes job.fileName as a checked output (OutputFile: a
// temporary name in the same folder, renamed over the name after a
// successful close). On a failed open, write, close or rename nothing new
// stands under the name, job.failed is set and it returns false. The pixel
// bytes are freed in every case.
bool writePng(PngJob& job);

// The whole PNG file of a picture (signature, IHDR, pHYs, one IDAT, IEND),
// appended to out. rgb holds width * height * 3 bytes; width and height are
// at least 1.
void encodePng(const uint8_t* rgb, int32_t width, int32_t height, ByteArray& out);

// Appends one complete, final deflate block with the fixed codes. Effort 1
// (PNG) tries at most 4 earlier positions per byte, effort 2 or more 32.
void deflateFixed(const uint8_t* data, int64_t length, ByteArray& out, int32_t effort);

// Appends one PNG chunk: length, the four type bytes, the data, the CRC-32 of
// type and data.
void appendPngChunk(ByteArray& out, const char type[4], const uint8_t* data, int64_t length);

// The common reflected CRC-32 (polynomial 0xEDB88320). crc32Update continues
// a CRC over more bytes: crc32Update(crc32Of(a), b) equals the CRC of a then b;
// the CRC of no bytes is 0. The CRC and deflate tables are built at compile
// time, so any number of writer threads may encode at once without set-up.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, int64_t length);
inline uint32_t crc32Of(const uint8_t* data, int64_t length) { return crc32Update(0, data, length); }

// Adler-32 of data, continuing from adler (1 for a fresh sum).
uint32_t adler32(const uint8_t* data, int64_t length, uint32_t adler = 1);

}  // namespace qv
