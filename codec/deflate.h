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

}  // namespace qv
