// Built-in fonts: glyph tables, UTF-8 decoding, line splitting, measuring and
// drawing (aligned, multi-line, rotated) onto a canvas whose pixels are checked.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <numbers>
#include <vector>

#include "plot/canvas.h"
#include "plot/fonts.h"

namespace qv {
namespace {

// ---- helpers ---------------------------------------------------------------

// A white canvas with an empty ink box, as a resize leaves it.
Canvas whiteCanvas(int32_t w, int32_t h) {
    Canvas c;
    c.width = w;
    c.height = h;
    c.rgb.assign(size_t(w) * size_t(h) * 3, 1.0f);
    c.coverage.assign(size_t(w) * size_t(h), 0.0f);
    c.covMinX = w;
    c.covMinY = h;
    c.covMaxX = -1;
    c.covMaxY = -1;
    c.inkMinX = w;
    c.inkMinY = h;
    c.inkMaxX = -1;
    c.inkMaxY = -1;
    return c;
}

float channel(const Canvas& c, int64_t x, int64_t y, int k) { return c.rgb[size_t((y * c.width + x) * 3 + k)]; }

// Ink of a pixel drawn in black on white: 1 - green.
double ink(const Canvas& c, int64_t x, int64_t y) { return 1.0 - channel(c, x, y, 1); }

struct Box {
    int64_t minX, minY, maxX, maxY;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.minX << ", " << b.minY << ", " << b.maxX << ", " << b.maxY << ")";
}

Box inkBox(const Canvas& c) { return {c.inkMinX, c.inkMinY, c.inkMaxX, c.inkMaxY}; }

// Box of the pixels that are not white, found by scanning.
Box nonWhiteBox(const Canvas& c) {
    Box b{INT64_MAX, INT64_MAX, -1, -1};
    for (int64_t y = 0; y < c.height; ++y)
        for (int64_t x = 0; x < c.width; ++x)
            if (channel(c, x, y, 0) != 1.0f || channel(c, x, y, 1) != 1.0f || channel(c, x, y, 2) != 1.0f) {
                b.minX = std::min(b.minX, x);
                b.minY = std::min(b.minY, y);
                b.maxX = std::max(b.maxX, x);
                b.maxY = std::max(b.maxY, y);
            }
    return b;
}

struct InkMoments {
    double sum = 0, cx = 0, cy = 0;
};
InkMoments moments(const Canvas& c) {
    InkMoments m;
    for (int64_t y = 0; y < c.height; ++y)
        for (int64_t x = 0; x < c.width; ++x) {
            const double v = ink(c, x, y);
            m.sum += v;
            m.cx += v * (x + 0.5);
            m.cy += v * (y + 0.5);
        }
    m.cx /= m.sum;
    m.cy /= m.sum;
    return m;
}

const ColorRgb kBlack{0.0f, 0.0f, 0.0f};

int32_t g(char ch) { return int32_t(ch) - 32; }

// ---- glyph tables ----------------------------------------------------------

TEST(Fonts, TablesHoldTheForcedMetricsAndConsistentGlyphs) {
    struct Expected {
        int32_t lineHeight, ascent, pointSize;
    };
    const Expected expected[kFontCount] = {{42, 39, 10}, {50, 47, 12}, {25, 24, 6}, {21, 20, 5}, {38, 36, 9}};
    for (uint32_t font = 0; font < kFontCount; ++font) {
        SCOPED_TRACE(font);
        const FontRecord& f = fontRecord(font);
        EXPECT_EQ(f.lineHeight, expected[font].lineHeight);
        EXPECT_EQ(f.ascent, expected[font].ascent);
        EXPECT_EQ(f.pointSize, expected[font].pointSize);
        ASSERT_NE(f.metrics, nullptr);
        ASSERT_NE(f.advances, nullptr);
        int64_t next = 0;
        for (int32_t i = 0; i < kGlyphCount; ++i) {
            SCOPED_TRACE(i);
            const int32_t* m = f.metrics[i];
            EXPECT_EQ(m[kGlyphOffset], next);  // bitmaps lie one after the other
            next += int64_t(m[kGlyphWidth]) * m[kGlyphHeight];
            EXPECT_GT(f.advances[i], 0.0f);
            if (i == 0) {  // the blank has no bitmap
                EXPECT_EQ(m[kGlyphWidth], 0);
                EXPECT_EQ(m[kGlyphHeight], 0);
                continue;
            }
            ASSERT_GT(m[kGlyphWidth], 0);
            ASSERT_GT(m[kGlyphHeight], 0);
            // Every glyph fits the 2-pixel margin of the text buffer, so no line
            // loses a column or row: left of the pen, above the line, below the
            // last baseline and right of the line's end.
            EXPECT_GE(m[kGlyphXBearing], -2);
            EXPECT_LE(-m[kGlyphYOffset], f.ascent + 2);
            EXPECT_LE(m[kGlyphYOffset] + m[kGlyphHeight], f.pointSize + 2);
            EXPECT_LE(m[kGlyphXBearing] + m[kGlyphWidth], f.advances[i] + 2.0f);
        }
        EXPECT_EQ(int64_t(f.bitmaps.size()), next);
        for (int32_t i = kGlyphCount; i < kAdvanceCount; ++i) EXPECT_EQ(f.advances[i], 0.0f);
        // Glyphs of the same face: digits share one advance; the minus sign is as
        // wide as the plus sign; the text sizes grow with the point size.
        EXPECT_EQ(f.advances[g('0')], f.advances[g('8')]);
        EXPECT_EQ(f.advances[kGlyphMinus], f.advances[g('+')]);
    }
    EXPECT_LT(fontRecord(3).advances[g('M')], fontRecord(2).advances[g('M')]);
    EXPECT_LT(fontRecord(2).advances[g('M')], fontRecord(4).advances[g('M')]);
    EXPECT_LT(fontRecord(4).advances[g('M')], fontRecord(0).advances[g('M')]);
    EXPECT_LT(fontRecord(0).advances[g('M')], fontRecord(1).advances[g('M')]);
}

TEST(Fonts, OneTableAndOutOfRangeIndexIsFontZero) {
    const uint8_t* bits = fontRecord(0).bitmaps.data();
    EXPECT_EQ(&builtinFonts()[0], &fontRecord(0));
    EXPECT_EQ(fontRecord(0).bitmaps.data(), bits);  // not decoded again
    EXPECT_EQ(&fontRecord(5), &fontRecord(0));
    EXPECT_EQ(&fontRecord(uint32_t(-1)), &fontRecord(0));
}

TEST(Fonts, GlyphShapesAreUprightAndOnTheBaseline) {
    const FontRecord& f = fontRecord(0);
    auto at = [&](int32_t glyph, int32_t col, int32_t row) {
        const int32_t* m = f.metrics[glyph];
        return f.bitmaps[size_t(m[kGlyphOffset] + row * m[kGlyphWidth] + col)];
    };
    // "L": stem on the left, bar at the bottom, ending on the baseline; the
    // top row is empty right of the stem (not mirrored, not upside down).
    const int32_t* L = f.metrics[g('L')];
    const int32_t lw = L[kGlyphWidth], lh = L[kGlyphHeight];
    EXPECT_EQ(L[kGlyphYOffset] + lh, 0);
    for (int32_t row = 1; row < lh; ++row) EXPECT_EQ(at(g('L'), 1, row), 255) << row;
    for (int32_t col = 1; col < lw - 1; ++col) EXPECT_EQ(at(g('L'), col, lh - 2), 255) << col;
    for (int32_t col = lw / 2; col < lw; ++col) EXPECT_EQ(at(g('L'), col, 0), 0) << col;
    // "p" reaches below the baseline, the degree sign sits high, the minus sign mid-height.
    EXPECT_GT(f.metrics[g('p')][kGlyphYOffset] + f.metrics[g('p')][kGlyphHeight], 5);
    EXPECT_LT(f.metrics[kGlyphDegree][kGlyphYOffset] + f.metrics[kGlyphDegree][kGlyphHeight], -15);
    const int32_t* minus = f.metrics[kGlyphMinus];
    EXPECT_LT(minus[kGlyphHeight], 6);
    EXPECT_LT(minus[kGlyphYOffset], -10);
    EXPECT_GT(minus[kGlyphYOffset], -18);
}

// ---- UTF-8 ------------------------------------------------------------------

TEST(Fonts, Utf8ToGlyphs) {
    struct Case {
        const char* name;
        String text;
        Int32Array glyphs;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"printable ASCII ends", " ~!", {0, 94, 1}},
        {"minus sign", "1e\xE2\x88\x92" "5", {g('1'), g('e'), kGlyphMinus, g('5')}},
        {"degree sign", "45\xC2\xB0", {g('4'), g('5'), kGlyphDegree}},
        {"no glyph: e acute", "\xC3\xA9", {kGlyphQuestion}},
        {"no glyph: 4-byte sequence", "\xF0\x9F\x98\x80x", {kGlyphQuestion, g('x')}},
        {"no glyph: control bytes", "\t\x7F", {kGlyphQuestion, kGlyphQuestion}},
        {"stray continuation byte", "\x80" "a", {kGlyphQuestion, g('a')}},
        // A lone 0xB0 byte is taken as code point 176, the degree sign.
        {"stray 0xB0", "\xB0", {kGlyphDegree}},
        // Continuation bytes are not checked: an overlong "A" reads as "A", and an
        // ASCII byte after a lead byte is consumed as a continuation.
        {"overlong A", "\xC1\x81", {g('A')}},
        {"lead byte then ASCII", "\xE2" "AB" "c", {kGlyphQuestion, g('c')}},
        {"lead byte 0xFF takes three bytes", "\xFF\x80\x80\x80z", {kGlyphQuestion, g('z')}},
        {"truncated after the lead byte", "\xE2", {kGlyphQuestion}},
        {"truncated after one continuation", "a\xE2\x88", {g('a'), kGlyphQuestion}},
        {"truncated 4-byte", "\xF0\x9F\x98", {kGlyphQuestion}},
        {"ends at an embedded zero", String("a\0b", 3), {g('a')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToGlyphs(c.text), c.glyphs);
    }
}

TEST(Fonts, TruncatedSequenceDoesNotReadPastTheEnd) {
    // The text ends right after the lead byte; the bytes after the terminator
    // would decode to more glyphs if decoding went on.
    const char buffer[] = {'x', '\xE2', '\0', 'A', 'B', '\0'};
    EXPECT_EQ(utf8ToGlyphs(buffer), (Int32Array{g('x'), kGlyphQuestion}));
    const char buffer2[] = {'\xF0', '\x9F', '\0', 'A', '\0'};
    EXPECT_EQ(utf8ToGlyphs(buffer2), Int32Array{kGlyphQuestion});
}

// ---- splitLines and measureText ---------------------------------------------

TEST(Fonts, SplitLines) {
    struct Case {
        String text;
        StringList lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a\n", {"a", ""}},
        {"\n", {"", ""}},
        {"a\nbc\n\nd", {"a", "bc", "", "d"}},
        {"\r\n x", {"\r", " x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << "text: " << c.text;
}

TEST(Fonts, MeasureText) {
    const FontRecord& f0 = fontRecord(0);
    const double a = f0.advances[g('a')], b = f0.advances[g('b')];

    TextSize s = measureText("", 0);
    EXPECT_EQ(s.width, 0.0);
    EXPECT_EQ(s.height, 49.0);  // 10 + 39
    s = measureText("a\nb", 0);
    EXPECT_DOUBLE_EQ(s.height, 49.0 + 50.4);
    EXPECT_EQ(s.width, std::max(a, b));
    s = measureText("ab\n\nb\n", 0);  // widest line wins; four lines
    EXPECT_EQ(s.width, a + b);
    EXPECT_DOUBLE_EQ(s.height, 49.0 + 3 * 50.4);
    // The minus sign and the degree sign count with their own advances; a
    // character without glyph counts as "?".
    s = measureText("1e\xE2\x88\x92" "5\xC2\xB0\xC3\xA9", 0);
    EXPECT_EQ(s.width, double(f0.advances[g('1')]) + f0.advances[g('e')] + f0.advances[kGlyphMinus] +
                           f0.advances[g('5')] + f0.advances[kGlyphDegree] + f0.advances[g('?')]);

    // Other fonts use their own metrics; an index out of range measures with font 0.
    EXPECT_EQ(measureText("", 1).height, 59.0);
    EXPECT_EQ(measureText("", 2).height, 30.0);
    EXPECT_EQ(measureText("", 3).height, 25.0);
    EXPECT_EQ(measureText("", 4).height, 45.0);
    EXPECT_DOUBLE_EQ(measureText("x\ny", 1).height, 59.0 + 60.0);
    EXPECT_EQ(measureText("Hello", 1).width > measureText("Hello", 0).width, true);
    EXPECT_EQ(measureText("Hello\nW", 17).width, measureText("Hello\nW", 0).width);
    EXPECT_EQ(measureText("Hello\nW", 17).height, measureText("Hello\nW", 0).height);
}

// ---- drawing at angle 0 -----------------------------------------------------

TEST(Fonts, OneGlyphIsCopiedExactlyWithItsBaselineOnTheAnchor) {
    const FontRecord& f = fontRecord(0);
    const int32_t* m = f.metrics[g('H')];
    const ColorRgb red{1.0f, 0.0f, 0.0f};
    Canvas c = whiteCanvas(200, 160);
    drawText(c, 100.0, 100.0, "H", 0, red, 0.0, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);

    // Buffer row ascent + 2 lands on the anchor row and buffer column 2 on the
    // anchor column: the glyph box follows from its metrics alone.
    const Box expected{100 + m[kGlyphXBearing], 100 + m[kGlyphYOffset],
                       100 + m[kGlyphXBearing] + m[kGlyphWidth] - 1, 100 + m[kGlyphYOffset] + m[kGlyphHeight] - 1};
    EXPECT_EQ(m[kGlyphYOffset] + m[kGlyphHeight], 0);  // "H" ends on the baseline: last row 99
    EXPECT_EQ(inkBox(c), expected);
    EXPECT_EQ(nonWhiteBox(c), expected);
    // Each pixel is the coverage blended without interpolation: red stays 1,
    // green and blue become 1 - b / 255.
    for (int32_t r = 0; r < m[kGlyphHeight]; ++r)
        for (int32_t col = 0; col < m[kGlyphWidth]; ++col) {
            const float a = float(f.bitmaps[size_t(m[kGlyphOffset] + r * m[kGlyphWidth] + col)]) / 255.0f;
            const int64_t x = expected.minX + col, y = expected.minY + r;
            ASSERT_EQ(channel(c, x, y, 0), 1.0f);
            ASSERT_EQ(channel(c, x, y, 1), 1.0f + a * (0.0f - 1.0f)) << x << "," << y;
            ASSERT_EQ(channel(c, x, y, 2), channel(c, x, y, 1));
        }
}

TEST(Fonts, AnchorsPlaceTheBlock) {
    const String text = "Tg\xE2\x88\x92" "1\nHH\xC2\xB0";
    const TextSize s = measureText(text, 0);
    const double x = 400.3, y = 300.6;
    Canvas base = whiteCanvas(800, 600);
    drawText(base, x, y, text, 0, kBlack, 0.0, TextAlignH::Left, TextAlignV::Top, LineAlign::Left);
    const Box b0 = inkBox(base);
    ASSERT_EQ(nonWhiteBox(base), b0);
    // hAlign 0 / vAlign 0 puts the buffer's corner (2, 2) on the anchor.
    EXPECT_LE(std::llabs(b0.minX - 402), 3);
    EXPECT_GE(b0.minY, 302 - 1);

    const double step = 1.2 * 42;
    struct Case {
        TextAlignH hAlign;
        TextAlignV vAlign;
        double ax, ay;  // anchor in the buffer
    };
    using H = TextAlignH;
    using V = TextAlignV;
    const Case cases[] = {
        {H::Center, V::Top, s.width * 0.5 + 2, 2},
        {H::Right, V::Top, s.width + 2, 2},
        {H::Left, V::Middle, 2, s.height * 0.5 + 2},
        {H::Left, V::Bottom, 2, s.height + 2},
        {H::Left, V::Baseline, 2, step + 39 + 2},
        {H::Center, V::Baseline, s.width * 0.5 + 2, step + 41},
        {H::Right, V::Baseline, s.width + 2, step + 41},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "hAlign " << int(k.hAlign) << " vAlign " << int(k.vAlign));
        Canvas c = whiteCanvas(800, 600);
        drawText(c, x, y, text, 0, kBlack, 0.0, k.hAlign, k.vAlign, LineAlign::Left);
        const int64_t dx = int64_t(std::floor(x - k.ax + 0.5)) - int64_t(std::floor(x - 2 + 0.5));
        const int64_t dy = int64_t(std::floor(y - k.ay + 0.5)) - int64_t(std::floor(y - 2 + 0.5));
        EXPECT_EQ(inkBox(c), (Box{b0.minX + dx, b0.minY + dy, b0.maxX + dx, b0.maxY + dy}));
        // The same pixels, moved.
        for (int64_t py = b0.minY; py <= b0.maxY; ++py)
            for (int64_t px = b0.minX; px <= b0.maxX; ++px)
                ASSERT_EQ(channel(c, px + dx, py + dy, 1), channel(base, px, py, 1));
    }
}

TEST(Fonts, MultiLineRowsAndCentredLines) {
    const FontRecord& f = fontRecord(0);
    const int32_t* H = f.metrics[g('H')];
    const double step = 1.2 * f.lineHeight;
    // Three lines of "H" of different lengths, top-left anchored at (50, 40).
    const String text = "HHHH\nH\nHH";
    const double w = measureText(text, 0).width;
    for (LineAlign centerLines : {LineAlign::Left, LineAlign::Centered}) {
        SCOPED_TRACE(int(centerLines));
        Canvas c = whiteCanvas(400, 300);
        drawText(c, 50.0, 40.0, text, 0, kBlack, 0.0, TextAlignH::Left, TextAlignV::Top, centerLines);
        const int count[3] = {4, 1, 2};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // Rows of line k: the H box at baseline k x 1.2 x lineHeight + ascent.
            const int64_t top = 38 + int64_t(std::floor(k * step + f.ascent + 2 + H[kGlyphYOffset] + 0.5));
            const int64_t bottom = top + H[kGlyphHeight] - 1;
            const double lineWidth = count[k] * double(f.advances[g('H')]);
            const double pen = centerLines == LineAlign::Centered ? (w - lineWidth) * 0.5 + 2 : 2.0;
            const int64_t left = 48 + int64_t(std::floor(H[kGlyphXBearing] + pen + 0.5));
            int64_t minX = INT64_MAX, maxX = -1, minY = INT64_MAX, maxY = -1;
            for (int64_t y = top - 8; y <= bottom + 8; ++y)
                for (int64_t x = 0; x < c.width; ++x)
                    if (ink(c, x, y) > 0) {
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        minY = std::min(minY, y);
                        maxY = std::max(maxY, y);
                    }
            EXPECT_EQ(minY, top);
            EXPECT_EQ(maxY, bottom);
            EXPECT_EQ(minX, left);
        }
    }
}

TEST(Fonts, InkBoxGrowsAndPixelsOffTheCanvasAreDropped) {
    Canvas c = whiteCanvas(120, 80);
    c.inkMinX = 3;
    c.inkMinY = 4;
    c.inkMaxX = 5;
    c.inkMaxY = 6;
    drawText(c, 60.0, 60.0, "x", 0, kBlack, 0.0, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
    const Box b = nonWhiteBox(c);
    EXPECT_EQ(inkBox(c), (Box{3, 4, b.maxX, b.maxY}));

    // Partly and wholly off the canvas, straight and turned: only pixels on
    // the canvas change and the ink box stays on it.
    for (double angle : {0.0, 30.0}) {
        SCOPED_TRACE(angle);
        Canvas d = whiteCanvas(40, 30);
        drawText(d, -12.0, 20.0, "WWW\nWWW", 1, kBlack, angle, TextAlignH::Left, TextAlignV::Middle, LineAlign::Left);
        EXPECT_EQ(inkBox(d), nonWhiteBox(d));
        EXPECT_EQ(d.inkMinX, 0);
        EXPECT_LE(d.inkMaxX, 39);
        EXPECT_LE(d.inkMaxY, 29);
        Canvas e = whiteCanvas(40, 30);
        drawText(e, 5000.0, -3000.0, "W", 0, kBlack, angle, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
        drawText(e, 1e300, 10.0, "W", 0, kBlack, angle, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
        drawText(e, NAN, 10.0, "W", 0, kBlack, angle, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
        EXPECT_EQ(inkBox(e), (Box{40, 30, -1, -1}));
        EXPECT_EQ(nonWhiteBox(e).maxX, -1);
    }
    Canvas e = whiteCanvas(40, 30);
    drawText(e, 10.0, 10.0, "W", 0, kBlack, NAN, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
    EXPECT_EQ(nonWhiteBox(e).maxX, -1);
}

TEST(Fonts, TextFarLongerThanTheCanvasDrawsOnlyItsVisiblePart) {
    // A one-line text of 200,000 glyphs (about 5 million px wide) draws the
    // same pixels as its first 40 glyphs, which already run off the canvas,
    // straight and turned.
    String shortText, longText;
    for (int i = 0; i < 10; ++i) shortText += "W1g\xE2\x88\x92";
    for (int i = 0; i < 5000; ++i) longText += shortText;
    for (double angle : {0.0, 90.0, 30.0, -150.0}) {
        SCOPED_TRACE(angle);
        Canvas a = whiteCanvas(300, 200), b = whiteCanvas(300, 200);
        drawText(a, 150.25, 120.5, shortText, 1, kBlack, angle,
                 TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
        drawText(b, 150.25, 120.5, longText, 1, kBlack, angle, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
        EXPECT_EQ(a.rgb, b.rgb);
        EXPECT_EQ(inkBox(a), inkBox(b));
        EXPECT_TRUE(b.inkMinX == 0 || b.inkMinY == 0 || b.inkMaxX == 299 || b.inkMaxY == 199);  // runs off
    }
    // Its text buffer holds only the part that reaches the canvas: with the
    // address space held to 256 MiB above what the test uses, the draw still
    // succeeds (a whole buffer would need about 1 GiB).
    EXPECT_EXIT(
        {
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = rlim_t(pages) * 4096 + (rlim_t(256) << 20);
            setrlimit(RLIMIT_AS, &limit);
            Canvas c = whiteCanvas(300, 200);
            drawText(c, 10.0, 100.0, longText, 1, kBlack, 0.0, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
            drawText(c, 150.0, 190.0, longText, 1, kBlack, 90.0,
                     TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
            std::exit(c.inkMaxX >= 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Fonts, FontIndexOutOfRangeDrawsWithFontZero) {
    Canvas a = whiteCanvas(300, 120), b = whiteCanvas(300, 120);
    drawText(a, 20.0, 60.0, "x = 1\xE2\x88\x92" "2", 0, kBlack, 0.0,
             TextAlignH::Left, TextAlignV::Middle, LineAlign::Left);
    drawText(b, 20.0, 60.0, "x = 1\xE2\x88\x92" "2", 9, kBlack, 0.0,
             TextAlignH::Left, TextAlignV::Middle, LineAlign::Left);
    EXPECT_EQ(a.rgb, b.rgb);
    EXPECT_EQ(inkBox(a), inkBox(b));
}

// ---- rotation ---------------------------------------------------------------

const String kRotated = "Rotated 12\xC2\xB0\nline two\xE2\x88\x92" "3";

TEST(Fonts, NinetyDegreesTurnsCounterClockwiseAndReadsUpward) {
    // With the anchor on a pixel corner and the buffer corner (2, 2) on it
    // (hAlign 0, vAlign 0), a quarter turn maps buffer cells onto whole
    // pixels: turned pixel (l, r) shows straight pixel (x + y - 1 - r, l - x + y),
    // here (599 - r, l).
    const double x = 300.0, y = 300.0;
    Canvas straight = whiteCanvas(600, 600), turned = whiteCanvas(600, 600);
    drawText(straight, x, y, kRotated, 0, kBlack, 0.0, TextAlignH::Left, TextAlignV::Top, LineAlign::Left);
    drawText(turned, x, y, kRotated, 0, kBlack, 90.0, TextAlignH::Left, TextAlignV::Top, LineAlign::Left);
    const Box a = inkBox(straight);
    // Text running right becomes text running up; line two lies left of line one.
    EXPECT_EQ(inkBox(turned), (Box{a.minY, 599 - a.maxX, a.maxY, 599 - a.minX}));
    EXPECT_EQ(nonWhiteBox(turned), inkBox(turned));
    for (int64_t r = 0; r < 600; ++r)
        for (int64_t l = 0; l < 600; ++l) {
            const double expected = ink(straight, 599 - r, l);
            const double got = ink(turned, l, r);
            if (expected > 0.0021)
                ASSERT_NEAR(got, expected, 1e-5) << l << "," << r;
            else
                ASSERT_LT(got, 0.0021) << l << "," << r;  // values up to 0.002 are not painted
        }
}

TEST(Fonts, AnyAngleTurnsTheInkAboutTheAnchor) {
    // Turning keeps the amount of ink and turns its centre of mass about the
    // anchor, counter-clockwise on the image (y grows downward).
    const double x = 400.25, y = 380.75;
    Canvas straight = whiteCanvas(800, 760);
    drawText(straight, x, y, kRotated, 0, kBlack, 0.0, TextAlignH::Center, TextAlignV::Baseline, LineAlign::Centered);
    const InkMoments m0 = moments(straight);
    const double dx = m0.cx - x, dy = m0.cy - y;
    for (double angle : {45.0, 90.0, -30.0, 180.0, 200.0}) {
        SCOPED_TRACE(angle);
        Canvas c = whiteCanvas(800, 760);
        drawText(c, x, y, kRotated, 0, kBlack, angle, TextAlignH::Center, TextAlignV::Baseline, LineAlign::Centered);
        const InkMoments m = moments(c);
        const double C = std::cos(angle * std::numbers::pi / 180), S = std::sin(angle * std::numbers::pi / 180);
        EXPECT_NEAR(m.sum, m0.sum, 0.01 * m0.sum);
        EXPECT_NEAR(m.cx - x, dx * C + dy * S, 1.0);
        EXPECT_NEAR(m.cy - y, -dx * S + dy * C, 1.0);
        // Every painted pixel is in the ink box and is darker than the threshold.
        EXPECT_EQ(nonWhiteBox(c), inkBox(c));
        double darkest = 0;
        for (int64_t py = 0; py < c.height; ++py)
            for (int64_t px = 0; px < c.width; ++px) darkest = std::max(darkest, ink(c, px, py));
        EXPECT_GT(darkest, 0.99);
    }
    // 45 degrees: the first line's end rises to the upper right of the anchor.
    Canvas c = whiteCanvas(800, 760);
    drawText(c, x, y, "HHHHHHHHHH", 0, kBlack, 45.0, TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);
    const double len = measureText("HHHHHHHHHH", 0).width;
    EXPECT_NEAR(c.inkMaxX, x + len * std::cos(std::numbers::pi / 4), 4.0);
    EXPECT_NEAR(c.inkMinY, y - len * std::sin(std::numbers::pi / 4) - 31 * std::cos(std::numbers::pi / 4), 4.0);
    // The foot of the first "H" stays on the baseline through the anchor.
    const double footY = y - fontRecord(0).metrics[g('H')][kGlyphXBearing] * std::sin(std::numbers::pi / 4);
    EXPECT_NEAR(c.inkMaxY, footY, 1.5);
}

}  // namespace
}  // namespace qv
