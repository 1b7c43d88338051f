// The DEFLATE decoder against zlib's streams, against hand-made streams for
// the corner cases zlib never writes, and against the plain bit-by-bit
// reference decoder on damaged streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "archive_builders.h"
#include "codec/inflate.h"
#include "fixtures.h"
#include "reference_inflate.h"

namespace {

using archivetest::BitWriter;
using archivetest::Bytes;

bool inflate(const Bytes& in, Bytes& out, uint64_t cap = UINT64_MAX) {
    out.clear();
    return qv::inflateRaw(in.data(), int64_t(in.size()), out, cap);
}

// The streaming decoder: the pieces handed to the sink, joined, and the
// largest piece.
bool inflateStreamed(const Bytes& in, Bytes& out, uint64_t cap = UINT64_MAX, size_t* largest = nullptr) {
    out.clear();
    size_t big = 0;
    const bool ok = qv::inflateRawTo(
        in.data(), int64_t(in.size()),
        [&](std::span<const uint8_t> piece) {
            out.insert(out.end(), piece.begin(), piece.end());
            big = std::max(big, piece.size());
            return true;
        },
        cap);
    if (largest != nullptr) *largest = big;
    return ok;
}

TEST(Inflate, ZlibStreamsDecodeToTheirSource) {
    const archivetest::Fixtures& f = archivetest::fixtures();
    ASSERT_TRUE(f.ok) << "the fixture script failed";
    int streams = 0;
    for (const auto& line : f.lines) {
        if (line[0] != "inflate") continue;
        ++streams;
        const Bytes deflated = archivetest::readFile(f.dir + "/" + line[1]);
        const Bytes original = archivetest::readFile(f.dir + "/" + line[2]);
        Bytes out;
        EXPECT_TRUE(inflate(deflated, out)) << line[1];
        EXPECT_TRUE(out == original) << line[1] << ": " << out.size() << " bytes instead of " << original.size();
        EXPECT_TRUE(inflateStreamed(deflated, out) && out == original) << line[1];
        EXPECT_EQ(inflateStreamed(deflated, out, original.size() - (original.empty() ? 0 : 1)), original.empty())
            << line[1];
        // A cap of exactly the output size still succeeds; one byte less fails.
        EXPECT_TRUE(inflate(deflated, out, original.size())) << line[1];
        if (!original.empty()) {
            EXPECT_FALSE(inflate(deflated, out, original.size() - 1)) << line[1];
        }
        // The end-of-block code of the final block lies in the last byte.
        Bytes cut(deflated.begin(), deflated.end() - 1);
        EXPECT_FALSE(inflate(cut, out)) << line[1];
        // Whatever follows the final block is ignored.
        Bytes padded = deflated;
        padded.insert(padded.end(), {0xFF, 0x00, 0x13});
        EXPECT_TRUE(inflate(padded, out) && out == original) << line[1];
    }
    EXPECT_GE(streams, 10);
}

struct Crafted {
    const char* what;
    Bytes stream;
    bool ok;
    Bytes output;
};

std::vector<Crafted> craftedStreams() {
    std::vector<Crafted> cases;
    auto add = [&](const char* what, const BitWriter& w, bool ok, Bytes output = {}) {
        cases.push_back({what, w.bytes, ok, std::move(output)});
    };
    {
        BitWriter w;
        add("no input", w, false);
    }
    {
        BitWriter w;
        w.header(true, 3);
        w.bits(0, 13);
        add("block type 3", w, false);
    }
    {
        BitWriter w;
        w.stored(true, {});
        add("empty final stored block", w, true);
    }
    {
        BitWriter w;
        w.stored(true, {'a', 'b', 'c'}, 0x1234);
        add("stored length with a wrong complement", w, true, {'a', 'b', 'c'});
    }
    {
        BitWriter w;
        w.header(true, 0);
        w.alignToByte();
        for (uint8_t b : Bytes{5, 0, 0xFA, 0xFF, 'a', 'b'}) w.bytes.push_back(b);
        add("stored block past the input", w, false);
    }
    {
        BitWriter w;
        w.header(false, 1);
        w.fixedSymbol('x');
        w.fixedSymbol(256);
        w.stored(true, {'y'});
        add("stored block after codes starts at the next byte", w, true, {'x', 'y'});
    }
    {
        BitWriter w;
        w.header(true, 1);
        w.fixedSymbol('x');
        w.fixedCopy(258, 1);
        w.fixedSymbol(256);
        add("length 258 at distance 1", w, true, Bytes(259, 'x'));
    }
    {
        Bytes start(32768);
        for (size_t i = 0; i < start.size(); ++i) start[i] = uint8_t(i * 7 + i / 256);
        BitWriter w;
        w.stored(false, Bytes(start.begin(), start.begin() + 32768 / 2));
        w.stored(false, Bytes(start.begin() + 32768 / 2, start.end()));
        w.header(true, 1);
        w.fixedCopy(5, 32768);
        w.fixedSymbol(256);
        Bytes expect = start;
        expect.insert(expect.end(), start.begin(), start.begin() + 5);
        add("distance to the first byte", w, true, expect);
    }
    {
        BitWriter w;
        w.header(true, 1);
        w.fixedSymbol('a');
        w.fixedSymbol('b');
        w.fixedCopy(4, 2);
        w.fixedSymbol(256);
        add("overlapping copy repeats its pattern", w, true, {'a', 'b', 'a', 'b', 'a', 'b'});
    }
    {
        BitWriter w;
        w.header(true, 1);
        w.fixedSymbol('a');
        w.fixedSymbol('b');
        w.fixedCopy(3, 3);
        w.fixedSymbol(256);
        add("distance one past the output", w, false);
    }
    for (int s : {286, 287}) {
        BitWriter w;
        w.header(true, 1);
        w.fixedSymbol('a');
        w.fixedSymbol(s);
        w.bits(0, 16);
        add(s == 286 ? "length symbol 286" : "length symbol 287", w, false);
    }
    for (int d : {30, 31}) {
        BitWriter w;
        w.header(true, 1);
        w.fixedSymbol('a');
        w.fixedSymbol(257);
        w.code(uint32_t(d), 5);
        w.bits(0, 16);
        add(d == 30 ? "distance symbol 30" : "distance symbol 31", w, false);
    }
    {
        BitWriter w;
        w.header(true, 1);
        w.fixedSymbol('a');
        add("no end-of-block code", w, false);
    }
    {
        // Dynamic header whose first code length is a repeat of the previous one.
        BitWriter w;
        w.header(true, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4);  // four code-length lengths: symbols 16, 17, 18, 0
        w.bits(1, 3);  // 16 has a 1-bit code
        w.bits(1, 3);  // 17 as well
        w.bits(0, 3);
        w.bits(0, 3);
        w.code(0, 1);  // symbol 16 first
        w.bits(0, 16);
        add("repeat with no earlier length", w, false);
    }
    {
        // Dynamic header: 18 repeats zeros 138 times twice, past 257 + 1 lengths.
        BitWriter w;
        w.header(true, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4);
        w.bits(0, 3);  // 16: none
        w.bits(0, 3);  // 17: none
        w.bits(1, 3);  // 18: 1 bit
        w.bits(1, 3);  // 0: 1 bit
        w.code(1, 1);  // 18 (codes: 0 -> symbol 0, 1 -> symbol 18)
        w.bits(127, 7);
        w.code(1, 1);
        w.bits(127, 7);
        w.bits(0, 16);
        add("zero run past the code lengths", w, false);
    }
    {
        // Dynamic block without a decodable code: every literal/length has
        // length 0, so the first symbol is not found within 15 bits.
        BitWriter w;
        w.header(true, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4);
        w.bits(0, 3);
        w.bits(0, 3);
        w.bits(1, 3);  // 18
        w.bits(1, 3);  // 0
        w.code(1, 1);
        w.bits(127, 7);  // 138 zeros
        w.code(1, 1);
        w.bits(109, 7);  // 120 zeros: 258 lengths in all
        w.bits(0, 16);
        w.bits(0, 16);
        add("code not found within 15 bits", w, false);
    }
    return cases;
}

TEST(Inflate, CraftedStreams) {
    for (const Crafted& c : craftedStreams()) {
        Bytes out;
        const bool ok = inflate(c.stream, out);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok && ok) {
            EXPECT_TRUE(out == c.output) << c.what << ": " << out.size() << " bytes";
        }
        Bytes ref;
        EXPECT_EQ(reference::inflate(c.stream.data(), int64_t(c.stream.size()), ref, SIZE_MAX), c.ok) << c.what;
    }
}

// A few bytes can ask for a huge output; the cap stops it as soon as the
// output would pass it, before the memory is taken.
TEST(Inflate, CapStopsExpansion) {
    BitWriter w;
    w.header(true, 1);
    w.fixedSymbol(0);
    for (int i = 0; i < 400000; ++i) w.fixedCopy(258, 1);  // about 100 MB
    w.fixedSymbol(256);
    Bytes out;
    EXPECT_FALSE(inflate(w.bytes, out, 1024));
    EXPECT_LE(out.capacity(), 1024u + 258u);
    EXPECT_TRUE(inflate(w.bytes, out));
    EXPECT_EQ(out.size(), 1u + 400000u * 258u);
}

// The table-driven decoder and the bit-by-bit reference agree, result and
// bytes, on damaged copies of real streams and on random bytes: flipped bits
// reach over-subscribed and incomplete codes, odd lengths and early ends.
TEST(Inflate, AgreesWithBitByBitDecoderOnDamagedStreams) {
    const archivetest::Fixtures& f = archivetest::fixtures();
    ASSERT_TRUE(f.ok);
    std::vector<Bytes> seeds;
    for (const auto& line : f.lines)
        if (line[0] == "inflate") {
            Bytes d = archivetest::readFile(f.dir + "/" + line[1]);
            if (d.size() > 4096) d.resize(4096);
            seeds.push_back(d);
        }
    std::mt19937 rng(7);
    int agreeOk = 0;
    for (int round = 0; round < 6000; ++round) {
        Bytes in;
        if (round % 5 == 4) {
            in.resize(rng() % 300);
            for (uint8_t& b : in) b = uint8_t(rng());
            if (!in.empty()) in[0] = uint8_t((in[0] & ~6u) | ((round % 3) << 1));  // stored, fixed or dynamic
        } else {
            in = seeds[rng() % seeds.size()];
            if (in.empty()) continue;
            for (int k = 0, flips = 1 + int(rng() % 4); k < flips; ++k) in[rng() % in.size()] ^= uint8_t(1u << (rng() % 8));
            if (rng() % 4 == 0) in.resize(rng() % (in.size() + 1));
        }
        const uint64_t cap = rng() % 2 ? 1u << 20 : 1000 + rng() % 5000;
        Bytes fast, slow;
        const bool a = qv::inflateRaw(in.data(), int64_t(in.size()), fast, cap);
        const bool b = reference::inflate(in.data(), int64_t(in.size()), slow, size_t(cap));
        ASSERT_EQ(a, b) << "round " << round;
        Bytes streamed;
        ASSERT_EQ(inflateStreamed(in, streamed, cap), a) << "round " << round;
        if (a) {
            ASSERT_TRUE(fast == slow) << "round " << round;
            ASSERT_TRUE(streamed == fast) << "round " << round;
            ++agreeOk;
        }
    }
    EXPECT_GT(agreeOk, 100);
}

// Megabytes of copies reaching the full 32 KiB back across the pieces a
// streaming decode hands on: the same bytes as one whole decode, in pieces
// of about a megabyte, and a sink that refuses stops the decode.
TEST(Inflate, StreamingKeepsTheWindowAcrossPieces) {
    archivetest::BitWriter w;
    Bytes seed(32768);
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = uint8_t(i * 7 + i / 251);
    w.stored(false, seed);
    w.header(true, 1);
    for (int k = 0; k < 20000; ++k) {
        w.fixedCopy(258, 32768 - (k % 5));
        w.fixedSymbol(k % 256);
    }
    w.fixedSymbol(256);
    Bytes whole, streamed;
    ASSERT_TRUE(inflate(w.bytes, whole));
    ASSERT_GT(whole.size(), size_t(5000000));
    size_t largest = 0;
    ASSERT_TRUE(inflateStreamed(w.bytes, streamed, UINT64_MAX, &largest));
    EXPECT_TRUE(streamed == whole);
    EXPECT_LE(largest, size_t(1) << 21);
    EXPECT_FALSE(inflateStreamed(w.bytes, streamed, whole.size() - 1));
    int calls = 0;
    EXPECT_FALSE(qv::inflateRawTo(w.bytes.data(), int64_t(w.bytes.size()), [&](std::span<const uint8_t>) {
        return ++calls < 2;
    }));
    EXPECT_EQ(calls, 2);
}

TEST(Inflate, HuffmanTableOrdersSymbolsByLengthThenValue) {
    const uint8_t lengths[8] = {3, 3, 3, 3, 3, 2, 4, 4};
    qv::HuffmanTable t;
    qv::buildHuffmanTable(t, lengths, 8);
    EXPECT_EQ(t.count[0], 0);
    EXPECT_EQ(t.count[2], 1);
    EXPECT_EQ(t.count[3], 5);
    EXPECT_EQ(t.count[4], 2);
    const uint16_t order[8] = {5, 0, 1, 2, 3, 4, 6, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t.symbol[i], order[i]) << i;
}

}  // namespace
