// DEFLATE encoding (RFC 1951): one complete, final block with the fixed
// codes, for PNG pictures and the members of NPZ archives.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qv {

// Appends one complete, final deflate block with the fixed codes. Effort 1
// (PNG) tries at most 4 earlier positions per byte, effort 2 or more 32. The
// code tables are built at compile time, so any number of writer threads may
// encode at once without set-up.
void deflateFixed(const uint8_t* data, int64_t length, ByteArray& out, int32_t effort);

// Writes the next bytes of an input to dest, at least one and at most room of
// them, and returns how many. room is never below the maxPiece given to
// deflateFixedFrom, nor above the bytes of the input still to come.
using DeflateSource = int64_t (*)(void* context, uint8_t* dest, int64_t room);

// deflateFixed of an input of length bytes that source produces piece by
// piece, each of at most maxPiece bytes: the same bytes out, but the input is
// never held whole, only a window of some 300 kB plus maxPiece (window, grown
// when smaller and kept by the caller for the next input), and each piece is
// encoded while it is still in the cache. A source that returns nothing, or
// more than room, ends the block early with the bytes it gave.
void deflateFixedFrom(int64_t length, int64_t maxPiece, DeflateSource source, void* context, ByteArray& window,
                      ByteArray& out, int32_t effort);

}  // namespace qv
