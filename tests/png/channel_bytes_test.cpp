// The vector paths of the channel conversion give channelByte's byte for
// every float: around every rounding boundary, at the clamps, for NaN,
// infinities, subnormals, and on a random sweep, at every offset of a
// 16-channel step.
#include "plot/channel_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Floats that probe the conversion: 64 steps either side of each boundary
// (k - 0.5) / 255 between two bytes and of the clamps, special values, and
// random floats in [-0.5, 1.5].
std::vector<float> probeFloats() {
    std::vector<float> v;
    for (int k = 0; k <= 256; ++k) {
        float t = float((double(k) - 0.5) / 255.0);
        for (int i = 0; i < 64; ++i) t = std::nextafter(t, -2.0f);
        for (int i = 0; i < 128; ++i, t = std::nextafter(t, 2.0f)) v.push_back(t);
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float s : {0.0f, -0.0f, 1.0f, -1.0f, 255.0f, 1e30f, -1e30f, inf, -inf,
                    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                    -std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest()})
        v.push_back(s);
    std::mt19937 random(20261218);
    std::uniform_real_distribution<float> within(-0.5f, 1.5f);
    for (int i = 0; i < 200000; ++i) v.push_back(within(random));
    return v;
}

TEST(ChannelBytes, EveryPathGivesTheScalarBytes) {
    const std::vector<float> in = probeFloats();
    std::vector<uint8_t> expected(in.size());
    for (size_t i = 0; i < in.size(); ++i) expected[i] = qv::channelByte(in[i]);
    for (qv::ChannelPath path : {qv::ChannelPath::Scalar, qv::ChannelPath::Sse2, qv::ChannelPath::Avx2}) {
        if (!qv::channelPathAvailable(path)) continue;
        SCOPED_TRACE(int(path));
        // Every start offset within a 16-channel step, so the tail of the
        // vector loop meets every value too.
        for (size_t offset = 0; offset < 17; ++offset) {
            std::vector<uint8_t> out(in.size() - offset, 0xAB);
            qv::convertChannelsBy(path, in.data() + offset, out.data(), int64_t(out.size()));
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(int(out[i]), int(expected[i + offset]))
                    << "value " << in[i + offset] << " at " << i + offset << ", offset " << offset;
        }
    }
    std::vector<uint8_t> widest(in.size());
    qv::convertChannels(in.data(), widest.data(), int64_t(in.size()));
    EXPECT_EQ(widest, expected);
}

TEST(ChannelBytes, TheScalarRuleAtItsEdges) {
    const struct {
        float v;
        int byte;
    } cases[] = {{0.0f, 0}, {-1.0f, 0}, {1.0f, 255}, {2.0f, 255}, {0.5f, 128}, {127.5f / 255.0f, 128},
                 {std::nextafter(0.5f / 255.0f, 0.0f), 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 255}, {-std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases) EXPECT_EQ(int(qv::channelByte(c.v)), c.byte) << c.v;
}

}  // namespace
