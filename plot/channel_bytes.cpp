/*
 * Turns runs of float channels into bytes, sixteen at a time where the processor allows it. The
 * public entry looks up the widest usable path, remembered after the first call, and hands over to
 * the by-path entry, which checks availability again before dispatching. Each vector routine
 * converts whole blocks of sixteen and leaves the tail to the scalar loop, so the path chosen
 * affects speed and not the bytes.
 */
#include "plot/channel_bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_CHANNELS_X86 1
#endif

namespace qv {

namespace {

void convertScalar(const float* in, uint8_t* out, int64_t count) {
    for (int64_t k = 0; k < count; ++k) out[k] = channelByte(in[k]);
}

// Every vector path computes, per channel, double(v) * 255 + 0.5 (no fused
// multiply-add: the targets below do not enable it), clamps it with max
// against 0 (which gives 0 for NaN, as maxpd returns its second operand
// when either is NaN) and min against 255, and truncates: channelByte's
// arithmetic, lane by lane. Channels left over take the scalar path.

#if defined(QV_CHANNELS_X86)

__attribute__((target("sse2"))) inline __m128i twoChannelsSse2(__m128d v) {
    v = _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(255.0)), _mm_set1_pd(0.5));
    // Operand order matters: with zero first, a NaN would pass the max and the min would then turn
    // it into 255. For v = 1.0 the sum 255.5 is cut to 255; for 0.5 it is 128.0, giving 128.
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(255.0)));
}

__attribute__((target("sse2"))) inline __m128i fourChannelsSse2(const float* p) {
    const __m128 f = _mm_loadu_ps(p);
    const __m128i lo = twoChannelsSse2(_mm_cvtps_pd(f));
    // The widening reads only the two low floats, so the upper pair is moved down first.
    const __m128i hi = twoChannelsSse2(_mm_cvtps_pd(_mm_movehl_ps(f, f)));
    return _mm_unpacklo_epi64(lo, hi);
}

__attribute__((target("sse2"))) void convertSse2(const float* in, uint8_t* out, int64_t count) {
    int64_t k = 0;
    // With count 20, one block runs and four channels remain; a count below 16 skips the loop.
    for (; k + 16 <= count; k += 16) {
        const __m128i a = _mm_packs_epi32(fourChannelsSse2(in + k), fourChannelsSse2(in + k + 4));
        const __m128i b = _mm_packs_epi32(fourChannelsSse2(in + k + 8), fourChannelsSse2(in + k + 12));
        // Values are already within 0..255, so neither saturating pack alters them, and channel
        // order is kept. The store needs no alignment.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(a, b));
    }
    convertScalar(in + k, out + k, count - k);
}

__attribute__((target("avx2"))) inline __m128i fourChannelsAvx2(const float* p) {
    __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(p));
    v = _mm256_add_pd(_mm256_mul_pd(v, _mm256_set1_pd(255.0)), _mm256_set1_pd(0.5));
    v = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(v);
}

__attribute__((target("avx2"))) void convertAvx2(const float* in, uint8_t* out, int64_t count) {
    int64_t k = 0;
    for (; k + 16 <= count; k += 16) {
        // Packing 128-bit halves keeps the channels in order; a 256-bit pack works per lane and
        // would need a permute afterwards.
        const __m128i a = _mm_packs_epi32(fourChannelsAvx2(in + k), fourChannelsAvx2(in + k + 4));
        const __m128i b = _mm_packs_epi32(fourChannelsAvx2(in + k + 8), fourChannelsAvx2(in + k + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(a, b));
    }
    convertScalar(in + k, out + k, count - k);
}

#endif

// The widest path of this processor, found once.
ChannelPath widestChannelPath() {
    // Initialisation of a local static is thread-safe, so concurrent first calls are fine.
    static const ChannelPath widest = channelPathAvailable(ChannelPath::Avx2)   ? ChannelPath::Avx2
                                      : channelPathAvailable(ChannelPath::Sse2) ? ChannelPath::Sse2
                                                                                : ChannelPath::Scalar;
    return widest;
}

}  // namespace

bool channelPathAvailable(ChannelPath path) {
    switch (path) {
        case ChannelPath::Scalar:
            return true;
#if defined(QV_CHANNELS_X86)
        case ChannelPath::Sse2:
            return __builtin_cpu_supports("sse2");
        case ChannelPath::Avx2:
            return __builtin_cpu_supports("avx2");
#endif
        // In builds for other processors the SSE2 and AVX2 values end here.
        default:
            return false;
    }
}

void convertChannelsBy(ChannelPath path, const float* in, uint8_t* out, int64_t count) {
    // Running instructions the processor lacks would raise an illegal-instruction fault, hence the
    // check before dispatch.
    if (!channelPathAvailable(path)) path = ChannelPath::Scalar;
#if defined(QV_CHANNELS_X86)
    if (path == ChannelPath::Avx2) return convertAvx2(in, out, count);
    if (path == ChannelPath::Sse2) return convertSse2(in, out, count);
#endif
    convertScalar(in, out, count);
}

void convertChannels(const float* in, uint8_t* out, int64_t count) {
    convertChannelsBy(widestChannelPath(), in, out, count);
}

}  // namespace qv
