// Byte images of numbers: the little-endian appenders that build NPY headers
// and ZIP records, the big-endian ones of PNG chunks, fixed-size stores, and
// the bounds-checked little-endian readers that take them apart again. Every
// reader gets the whole buffer and an offset, and fails (returns false) rather
// than read past the end, so a truncated or hostile file can never make it
// touch memory outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/containers.h"

namespace qv {

// Appends the low 16, 32 or 64 bits of value, least significant byte first.
void appendU16LE(ByteArray& out, uint16_t value);
void appendU32LE(ByteArray& out, uint32_t value);
void appendU64LE(ByteArray& out, uint64_t value);

// Four bytes, most significant first (the PNG and zlib byte order).
void appendU32BE(ByteArray& out, uint32_t value);

// Appends count bytes copied from data (nothing when count is 0).
void appendBytes(ByteArray& out, const void* data, size_t count);

// Stores four bytes at p, which must have room for them.
inline void storeU32LE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void storeU32BE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Reads 2, 4 or 8 bytes at offset as a little-endian number into *value.
// False, and *value untouched, when offset + size passes the end of bytes
// (the sum is computed without overflow).
bool readU16LE(std::span<const uint8_t> bytes, uint64_t offset, uint16_t* value);
bool readU32LE(std::span<const uint8_t> bytes, uint64_t offset, uint32_t* value);
bool readU64LE(std::span<const uint8_t> bytes, uint64_t offset, uint64_t* value);

// True when [offset, offset + length) lies inside a buffer of size bytes,
// computed without overflow.
constexpr bool rangeInside(uint64_t size, uint64_t offset, uint64_t length) {
    return offset <= size && length <= size - offset;
}

}  // namespace qv
