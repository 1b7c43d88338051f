// PNG encoding: 8-bit RGB pictures, each row filtered with Sub or Up, the
// pixels in one fixed-code deflate block (codec/deflate.h), every chunk
// checked with CRC-32 (codec/checksums.h).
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

// Appends one PNG chunk: length, the four type bytes, the data, the CRC-32 of
// type and data.
void appendPngChunk(ByteArray& out, const char type[4], const uint8_t* data, int64_t length);

}  // namespace qv
