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

// The magnitude of the byte difference d = (a - b) mod 256: min(d, 256 - d).
inline uint32_t differenceMagnitude(uint8_t a, uint8_t b) {
    const uint8_t d = uint8_t(a - b);
    return std::min<uint32_t>(d, uint8_t(-d));
}

constexpr int kBytesPerPixel = 3;

// The costs of the two filters of one row in one pass over it: Up sums the
// magnitudes of the differences with the row above, Sub those with the pixel
// to the left (zeros left of the first pixel). rowBytes is at least 3.
void filterCosts(const uint8_t* row, const uint8_t* above, int64_t rowBytes, uint64_t& upCost,
                 uint64_t& subCost) {
    uint64_t up = 0;
    uint64_t sub = 0;
    for (int64_t k = 0; k < kBytesPerPixel; ++k) {
        up += differenceMagnitude(row[k], above[k]);
        sub += differenceMagnitude(row[k], 0);
    }
    int64_t k = kBytesPerPixel;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i upSum = zero;
    __m128i subSum = zero;
    for (; k + 16 <= rowBytes; k += 16) {
        const __m128i here = load16(row + k);
        const __m128i dUp = _mm_sub_epi8(here, load16(above + k));
        const __m128i dSub = _mm_sub_epi8(here, load16(row + k - kBytesPerPixel));
        upSum = _mm_add_epi64(upSum, _mm_sad_epu8(_mm_min_epu8(dUp, _mm_sub_epi8(zero, dUp)), zero));
        subSum = _mm_add_epi64(subSum, _mm_sad_epu8(_mm_min_epu8(dSub, _mm_sub_epi8(zero, dSub)), zero));
    }
    up += uint64_t(_mm_cvtsi128_si64(upSum)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(upSum, upSum)));
    sub += uint64_t(_mm_cvtsi128_si64(subSum)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(subSum, subSum)));
#endif
    for (; k < rowBytes; ++k) {
        up += differenceMagnitude(row[k], above[k]);
        sub += differenceMagnitude(row[k], row[k - kBytesPerPixel]);
    }
    upCost = up;
    subCost = sub;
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

// The rows of a picture, filtered one by one for the compressor.
struct RowFilter {
    const uint8_t* rgb = nullptr;
    int64_t rowBytes = 0;
    int64_t height = 0;
    int64_t next = 0;           // the row to filter next
    const uint8_t* zeroRow = nullptr;  // rowBytes zeros: the row above the first
    uint32_t adler = 1;         // Adler-32 of the filtered bytes given so far
};

// Writes the next row, filtered, to dest: the filter type byte, then the row's
// bytes. Each row takes Sub when its cost is strictly smaller, else Up; the
// first row is compared with a row of zeros. The Adler-32 of the stream is
// summed over the row while it is still in the cache.
int64_t filterNextRow(void* context, uint8_t* dest, int64_t room) {
    RowFilter& f = *static_cast<RowFilter*>(context);
    const int64_t rowBytes = f.rowBytes;
    if (f.next >= f.height || room < rowBytes + 1) return 0;
    const uint8_t* row = f.rgb + f.next * rowBytes;
    const uint8_t* above = f.next > 0 ? row - rowBytes : f.zeroRow;
    uint64_t upCost = 0;
    uint64_t subCost = 0;
    filterCosts(row, above, rowBytes, upCost, subCost);
    if (subCost < upCost) {
        dest[0] = kFilterSub;
        std::memcpy(dest + 1, row, kBytesPerPixel);
        subtractBytes(dest + 1 + kBytesPerPixel, row + kBytesPerPixel, row, rowBytes - kBytesPerPixel);
    } else {
        dest[0] = kFilterUp;
        subtractBytes(dest + 1, row, above, rowBytes);
    }
    f.adler = adler32(dest, rowBytes + 1, f.adler);
    ++f.next;
    return rowBytes + 1;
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

    // The filtered rows go to the compressor one by one and are never held
    // whole.
    const int64_t rowBytes = int64_t(width) * kBytesPerPixel;
    ByteArray zeroRow(size_t(rowBytes), 0);
    RowFilter rows;
    rows.rgb = rgb;
    rows.rowBytes = rowBytes;
    rows.height = height;
    rows.zeroRow = zeroRow.data();
    ByteArray& stream = scratch.stream;
    stream.clear();
    appendBytes(stream, kZlibHeader, sizeof kZlibHeader);
    deflateFixedFrom(int64_t(height) * (rowBytes + 1), rowBytes + 1, filterNextRow, &rows, scratch.window, stream, 1);
    appendU32BE(stream, rows.adler);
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
