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

// The encoder's working buffers, kept by a caller that encodes picture after
// picture: each picture then reuses the memory, already backed by pages, of
// the one before instead of asking the system for fresh pages (a picture of
// 1920 x 1440 takes some 5,000 page faults on new buffers). pixels holds the
// pixel bytes of the last job written, for the next picture's trim; window
// the compressor's window over the filtered rows (a few hundred kB).
struct PngScratch {
    ByteArray pixels;
    ByteArray window;
    ByteArray stream;
    ByteArray file;
};

// Bytes the buffers of a scratch hold, as allocated.
inline size_t pngScratchBytes(const PngScratch& scratch) {
    return scratch.pixels.capacity() + scratch.window.capacity() + scratch.stream.capacity() +
           scratch.file.capacity();
}

// Pixels per metre in the pHYs chunk: 300 dpi.
constexpr uint32_t kPngPixelsPerMetre = 11811;

// Encodes and writes job.fileName as a checked output (OutputFile: a
// temporary name in the same folder, renamed over the name after a
// successful close). On a failed open, write, close or rename nothing new
// stands under the name, job.failed is set and it returns false. The pixel
// bytes are freed in every case.
bool writePng(PngJob& job);
// writePng on the buffers of scratch: the pixel bytes move into
// scratch.pixels (job.rgb is left empty) instead of being freed.
bool writePng(PngJob& job, PngScratch& scratch);

// The whole PNG file of a picture (signature, IHDR, pHYs, one IDAT, IEND),
// appended to out. rgb holds width * height * 3 bytes; width and height are
// at least 1.
void encodePng(const uint8_t* rgb, int32_t width, int32_t height, ByteArray& out);
// encodePng with its working buffers in scratch (not scratch.pixels, and not
// scratch.file unless that is out).
void encodePng(const uint8_t* rgb, int32_t width, int32_t height, ByteArray& out, PngScratch& scratch);

// Appends one PNG chunk: length, the four type bytes, the data, the CRC-32 of
// type and data.
void appendPngChunk(ByteArray& out, const char type[4], const uint8_t* data, int64_t length);

}  // namespace qv
