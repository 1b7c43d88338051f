#include "codec/png.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/checksums.h"
#include "codec/deflate.h"
#include "runtime/bytes.h"
#include "runtime/files.h"

namespace qv {

namespace {

// ---------------------------------------------------------------------------
// PNG row filters.

#if defined(__SSE2__)
inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// Sum over k of the magnitude of the byte (a[k] - b[k]) mod 256, min(d, 256 - d).
uint64_t sumDifferenceMagnitudes(const uint8_t* a, const uint8_t* b, int64_t count) {
    uint64_t sum = 0;
    int64_t k = 0;
#if defined(__SSE2__)
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= count; k += 16) {
        __m128i d = _mm_sub_epi8(load16(a + k), load16(b + k));
        __m128i m = _mm_min_epu8(d, _mm_sub_epi8(zero, d));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(m, zero));
    }
    sum = uint64_t(_mm_cvtsi128_si64(acc)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
    for (; k < count; ++k) {
        uint8_t d = uint8_t(a[k] - b[k]);
        sum += std::min<uint32_t>(d, uint8_t(-d));
    }
    return sum;
}

// out[k] = (a[k] - b[k]) mod 256.
void subtractBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, int64_t count) {
    int64_t k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= count; k += 16) {
        __m128i d = _mm_sub_epi8(load16(a + k), load16(b + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), d);
    }
#endif
    for (; k < count; ++k) out[k] = uint8_t(a[k] - b[k]);
}

constexpr uint8_t kFilterSub = 1;
constexpr uint8_t kFilterUp = 2;
constexpr int kBytesPerPixel = 3;

// Each row takes Sub when its cost is strictly smaller, else Up; the first row
// is compared with a row of zeros.
void filterRows(const uint8_t* rgb, int64_t width, int64_t height, ByteArray& filtered) {
    const int64_t rowBytes = width * kBytesPerPixel;
    const uint8_t zeroPixel[kBytesPerPixel] = {0, 0, 0};
    ByteArray zeroRow(size_t(rowBytes), 0);
    filtered.resize(size_t(height * (rowBytes + 1)));
    uint8_t* out = filtered.data();
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* row = rgb + r * rowBytes;
        const uint8_t* above = r > 0 ? row - rowBytes : zeroRow.data();
        uint64_t upCost = sumDifferenceMagnitudes(row, above, rowBytes);
        uint64_t subCost = sumDifferenceMagnitudes(row, zeroPixel, kBytesPerPixel) +
                           sumDifferenceMagnitudes(row + kBytesPerPixel, row, rowBytes - kBytesPerPixel);
        if (subCost < upCost) {
            *out++ = kFilterSub;
            std::memcpy(out, row, kBytesPerPixel);
            subtractBytes(out + kBytesPerPixel, row + kBytesPerPixel, row, rowBytes - kBytesPerPixel);
        } else {
            *out++ = kFilterUp;
            subtractBytes(out, row, above, rowBytes);
        }
        out += rowBytes;
    }
}

constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};

}  // namespace

void appendPngChunk(ByteArray& out, const char type[4], const uint8_t* data, int64_t length) {
    appendU32BE(out, uint32_t(length));
    size_t typeAt = out.size();
    appendBytes(out, type, 4);
    appendBytes(out, data, size_t(length));
    appendU32BE(out, crc32Of(out.data() + typeAt, int64_t(out.size() - typeAt)));
}

void encodePng(const uint8_t* rgb, int32_t width, int32_t height, ByteArray& out) {
    PngScratch scratch;
    encodePng(rgb, width, height, out, scratch);
}

void encodePng(const uint8_t* rgb, int32_t width, int32_t height, ByteArray& out, PngScratch& scratch) {
    appendBytes(out, kPngSignature, sizeof kPngSignature);

    uint8_t header[13];
    storeU32BE(header, uint32_t(width));
    storeU32BE(header + 4, uint32_t(height));
    header[8] = 8;   // bits per channel
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filters
    header[12] = 0;  // not interlaced
    appendPngChunk(out, "IHDR", header, sizeof header);

    uint8_t physical[9];
    storeU32BE(physical, kPngPixelsPerMetre);
    storeU32BE(physical + 4, kPngPixelsPerMetre);
    physical[8] = 1;  // unit: metre
    appendPngChunk(out, "pHYs", physical, sizeof physical);

    ByteArray& filtered = scratch.filtered;
    filtered.clear();
    filterRows(rgb, width, height, filtered);
    ByteArray& stream = scratch.stream;
    stream.clear();
    appendBytes(stream, kZlibHeader, sizeof kZlibHeader);
    deflateFixed(filtered.data(), int64_t(filtered.size()), stream, 1);
    appendU32BE(stream, adler32(filtered.data(), int64_t(filtered.size())));
    appendPngChunk(out, "IDAT", stream.data(), int64_t(stream.size()));
    appendPngChunk(out, "IEND", nullptr, 0);
}

bool writePng(PngJob& job) {
    PngScratch scratch;
    return writePng(job, scratch);
}

bool writePng(PngJob& job, PngScratch& scratch) {
    bool ok = false;
    bool sizesValid = job.width >= 1 && job.height >= 1 &&
                      job.rgb.size() == size_t(job.width) * size_t(job.height) * kBytesPerPixel;
    if (sizesValid) {
        ByteArray& file = scratch.file;
        file.clear();
        encodePng(job.rgb.data(), job.width, job.height, file, scratch);
        // The pixels are done with: kept for the next picture.
        scratch.pixels.swap(job.rgb);
        job.rgb.clear();
        // Through a temporary name and a rename, so that no truncated
        // picture ever stands under its final name.
        OutputFile out;
        if (openOutputFile(out, job.fileName)) {
            writeOutput(out, reinterpret_cast<const char*>(file.data()), file.size());
            ok = finishOutputFile(out);
        }
    }
    if (!job.rgb.empty()) {
        scratch.pixels.swap(job.rgb);
        job.rgb.clear();
    }
    job.failed = !ok;
    return ok;
}

}  // namespace qv
