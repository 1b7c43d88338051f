/*
 * Converts integers to and from bytes by shifting, so the result does not depend on the machine's
 * byte order. The appenders grow a byte array, and the readers share one routine that tests the
 * range before it touches a byte.
 */
#include "runtime/bytes.h"

namespace qv {

namespace {

// 0x1234 with two bytes appends 0x34, then 0x12. Since value is 64 bits wide, the largest shift,
// 56, stays defined.
void appendLE(ByteArray& out, uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

bool readLE(std::span<const uint8_t> bytes, uint64_t offset, int byteCount, uint64_t* value) {
    if (!rangeInside(bytes.size(), offset, uint64_t(byteCount))) return false;
    uint64_t v = 0;
    // Starts at the last, most significant byte, so bytes 34 12 build up 0x12 and then 0x1234.
    for (int i = byteCount - 1; i >= 0; --i) v = (v << 8) | bytes[size_t(offset) + size_t(i)];
    *value = v;
    return true;
}

}  // namespace

void appendU16LE(ByteArray& out, uint16_t value) { appendLE(out, value, 2); }
void appendU32LE(ByteArray& out, uint32_t value) { appendLE(out, value, 4); }
void appendU64LE(ByteArray& out, uint64_t value) { appendLE(out, value, 8); }

void appendU32BE(ByteArray& out, uint32_t value) {
    uint8_t bytes[4];
    storeU32BE(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void appendBytes(ByteArray& out, const void* data, size_t count) {
    // Returns before data is used, so a null pointer is fine with a count of 0.
    if (count == 0) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + count);
}

bool readU16LE(std::span<const uint8_t> bytes, uint64_t offset, uint16_t* value) {
    uint64_t v = 0;
    if (!readLE(bytes, offset, 2, &v)) return false;
    *value = uint16_t(v);
    return true;
}

bool readU32LE(std::span<const uint8_t> bytes, uint64_t offset, uint32_t* value) {
    uint64_t v = 0;
    if (!readLE(bytes, offset, 4, &v)) return false;
    *value = uint32_t(v);
    return true;
}

bool readU64LE(std::span<const uint8_t> bytes, uint64_t offset, uint64_t* value) {
    return readLE(bytes, offset, 8, value);
}

}  // namespace qv
