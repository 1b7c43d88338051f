// Float canvas channels to the bytes of a picture.
#pragma once

#include <cstdint>

namespace qv {

// Bytes of one picture channel: v * 255 + 0.5, clamped to 0 .. 255,
// truncated; NaN gives 0. The product is exact in double.
inline uint8_t channelByte(float v) {
    double x = double(v) * 255.0 + 0.5;
    if (!(x > 0.0)) return 0;
    if (x >= 255.0) return 255;
    return uint8_t(x);
}

// The ways convertChannels can take: one channel at a time, or 16 at a time
// with SSE2 (two doubles a step) or AVX2 (four doubles a step). Each gives
// channelByte of every channel.
enum class ChannelPath { Scalar, Sse2, Avx2 };

// Whether this build and processor can take the path.
bool channelPathAvailable(ChannelPath path);

// channelByte over count channels, by the widest path available.
void convertChannels(const float* in, uint8_t* out, int64_t count);

// channelByte over count channels by the given path (an unavailable one
// falls back to one channel at a time); for tests.
void convertChannelsBy(ChannelPath path, const float* in, uint8_t* out, int64_t count);

}  // namespace qv
