// Fuzz target: any bytes as a raw DEFLATE stream. The decoder must stay
// within its input and its output cap, and agree, result and bytes, with the
// plain bit-by-bit reference decoder.
#include <cstddef>
#include <cstdint>

#include "codec/inflate.h"
#include "reference_inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kCap = size_t(1) << 22;
    qv::ByteArray fast;
    std::vector<uint8_t> slow;
    const bool a = qv::inflateRaw(data, int64_t(size), fast, kCap);
    const bool b = reference::inflate(data, int64_t(size), slow, kCap);
    if (a != b || (a && fast != slow)) __builtin_trap();
    if (a && fast.size() > kCap) __builtin_trap();
    return 0;
}
