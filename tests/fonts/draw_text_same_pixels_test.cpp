// drawText against a plain per-pixel drawing of the same text: every canvas
// value (bit for bit), the ink box and the ink tiles must come out the same,
// for all fonts, straight and turned texts, every alignment, multi-line and
// empty texts, anchors on and off the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "plot/canvas.h"
#include "plot/fonts.h"
#include "runtime/units.h"

namespace qv {
namespace {

// ---- the plain routine ------------------------------------------------------
// Builds the whole visible coverage buffer from the byte bitmaps, then visits
// every canvas pixel the (turned) buffer covers and reads its four buffer
// cells through a bounds check. drawText must paint exactly what this paints.

double plainLineAdvance(const FontRecord& f, const Int32Array& glyphs) {
    // The sum is taken in double and in glyph order. Glyph values index the advance table
    // directly, so they must be valid for this font.
    double width = 0.0;
    for (int32_t g : glyphs) width += double(f.advances[g]);
    return width;
}

// The smallest box around the painted pixels, with both ends included. It starts inverted, so the
// first add sets all four sides and a box with maxX < minX means that nothing was painted.
struct PlainInkBox {
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    void add(int64_t c, int64_t r) {
        minX = std::min(minX, c);
        minY = std::min(minY, r);
        maxX = std::max(maxX, c);
        maxY = std::max(maxY, r);
    }
    void mergeInto(Canvas& canvas) const {
        // A draw that painted nothing must leave the canvas box and tiles untouched.
        if (maxX < minX) return;
        // The tiles are marked for the whole box, including pixels inside it that got no ink.
        markInkTiles(canvas, int32_t(minX), int32_t(minY), int32_t(maxX), int32_t(maxY));
        // An inverted canvas box holds no ink yet, so it is replaced. Merging with it would keep
        // its placeholder sides: a box from 0 to -1 would hold the minimum at 0.
        const bool empty = canvas.inkMaxX < canvas.inkMinX || canvas.inkMaxY < canvas.inkMinY;
        if (empty) {
            canvas.inkMinX = int32_t(minX);
            canvas.inkMinY = int32_t(minY);
            canvas.inkMaxX = int32_t(maxX);
            canvas.inkMaxY = int32_t(maxY);
            return;
        }
        canvas.inkMinX = int32_t(std::min<int64_t>(canvas.inkMinX, minX));
        canvas.inkMinY = int32_t(std::min<int64_t>(canvas.inkMinY, minY));
        canvas.inkMaxX = int32_t(std::max<int64_t>(canvas.inkMaxX, maxX));
        canvas.inkMaxY = int32_t(std::max<int64_t>(canvas.inkMaxY, maxY));
    }
};

// Moves each channel towards the colour by the coverage. The canvases are compared bit for bit, so
// rewriting this formula, even into an algebraically equal one, can change the rounding and fail
// the tests.
void plainBlendPixel(float* px, float v, const ColorRgb& color) {
    const float a = std::min(v, 1.0f);
    px[0] = px[0] + a * (color.r - px[0]);
    px[1] = px[1] + a * (color.g - px[1]);
    px[2] = px[2] + a * (color.b - px[2]);
}

// Draws in three steps: find the part of the text buffer that the canvas can show, fill it with
// glyph coverage, then blend it onto the canvas. An upright text is copied cell to pixel; a turned
// one is sampled backwards, from each canvas pixel into the buffer.
void plainDrawText(Canvas& canvas, double x, double y, std::string_view text, uint32_t font, ColorRgb color,
                   double angleDeg, TextAlignH hAlign, TextAlignV vAlign, LineAlign lineAlign) {
    const FontRecord& f = fontRecord(font);
    const StringList lines = splitLines(text);
    const TextSize size = measureText(text, font);
    const double w = size.width, h = size.height;
    const int64_t W = pixelCeil(w), H = pixelCeil(h);
    // Only a text with neither width nor height stops here; one with a single zero extent goes on.
    if (W <= 0 && H <= 0) return;
    // NaN or infinite values must not reach the conversions to whole pixels below.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angleDeg)) return;
    const int64_t cw = canvas.width, ch = canvas.height;
    if (cw <= 0 || ch <= 0 || canvas.rgb.size() < size_t(cw * ch * 3)) return;
    // The buffer has a margin of two cells on every side: a width of 10.3 gives W = 11 and bw =
    // 15. This is why 2 is added to all positions inside it.
    const int64_t bw = W + 4, bh = H + 4;
    // (ax, ay) is the anchor's place in the buffer, the point that lands on (x, y) and about which
    // the text turns. For w = 10 it lies at 2, 7 or 12 for left, centre and right.
    double ax = 2.0;
    switch (hAlign) {
        case TextAlignH::Left: ax = 2.0; break;
        case TextAlignH::Center: ax = w * 0.5 + 2; break;
        case TextAlignH::Right: ax = w + 2; break;
    }
    double ay = 2.0;
    switch (vAlign) {
        case TextAlignV::Top: ay = 2.0; break;
        case TextAlignV::Middle: ay = h * 0.5 + 2; break;
        case TextAlignV::Bottom: ay = h + 2; break;
        // The anchor sits on the baseline of the last line, so with three lines it is 2.4 line
        // heights below that of the first.
        case TextAlignV::Baseline: ay = double(lines.size() - 1) * 1.2 * f.lineHeight + f.ascent + 2; break;
    }
    // Only an angle of exactly zero takes the upright path. A full turn of 360 degrees or a tiny
    // angle is sampled like any other turned text.
    const bool upright = angleDeg == 0.0;
    const double angle = kPi * angleDeg / 180.0;
    const double C = std::cos(angle), S = std::sin(angle);
    // Upright text is moved to whole pixels, so that its bitmaps are copied without blurring: x =
    // 10.75 with ax = 2 gives floor(9.25) = 9.
    const int64_t ox = pixelFloor(x - ax + 0.5), oy = pixelFloor(y - ay + 0.5);
    // These inclusive pixel ranges are set and used for turned text only.
    int64_t c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    if (!upright) {
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        const double cornersX[2] = {0.0, double(bw)}, cornersY[2] = {0.0, double(bh)};
        for (double bx : cornersX)
            for (double by : cornersY) {
                // Turns a buffer corner about the anchor. Canvas y grows downwards, so a positive
                // angle turns counterclockwise: at 90 degrees a step to the right in the text
                // becomes a step up.
                const double X = x + (bx - ax) * C + (by - ay) * S;
                const double Y = y - (bx - ax) * S + (by - ay) * C;
                minX = std::min(minX, X);
                maxX = std::max(maxX, X);
                minY = std::min(minY, Y);
                maxY = std::max(maxY, Y);
            }
        // Very large finite anchors can still overflow here, so the corners are checked before
        // they are converted to integers.
        if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
        // Clips the text's bounding box to the canvas. If nothing is left, the text lies wholly
        // outside and the routine returns.
        c0 = std::max<int64_t>(pixelFloor(minX), 0);
        c1 = std::min<int64_t>(pixelCeil(maxX), cw - 1);
        r0 = std::max<int64_t>(pixelFloor(minY), 0);
        r1 = std::min<int64_t>(pixelCeil(maxY), ch - 1);
        if (c1 < c0 || r1 < r0) return;
    }
    // The window is the part of the buffer that is needed, with its ends winX1 and winY1 excluded.
    // Cells outside it are not stored.
    int64_t winX0, winX1, winY0, winY1;
    if (upright) {
        // Column bx lands on canvas column ox + bx, so it is visible from -ox up to cw - ox. With
        // ox = -14 the first 14 columns fall off the left edge.
        winX0 = -ox;
        winX1 = cw - ox;
        winY0 = -oy;
        winY1 = ch - oy;
    } else {
        // Maps the corners of the visible pixel range back into the buffer. The mapping is linear,
        // so the extremes over all pixels of the range lie at these corners.
        double minSx = INFINITY, maxSx = -INFINITY, minSy = INFINITY, maxSy = -INFINITY;
        const double cols[2] = {double(c0), double(c1)}, rows[2] = {double(r0), double(r1)};
        for (double l : cols)
            for (double r : rows) {
                const double dx = l + 0.5 - x, dy = r + 0.5 - y;
                const double sx = dx * C - dy * S + ax - 0.5, sy = dx * S + dy * C + ay - 0.5;
                minSx = std::min(minSx, sx);
                maxSx = std::max(maxSx, sx);
                minSy = std::min(minSy, sy);
                maxSy = std::max(maxSy, sy);
            }
        // Sampling reads the cell at the floor and the one after it. The wider window covers both,
        // with slack for rounding.
        winX0 = pixelFloor(minSx) - 2;
        winX1 = pixelFloor(maxSx) + 4;
        winY0 = pixelFloor(minSy) - 2;
        winY1 = pixelFloor(maxSy) + 4;
    }
    // The window must not reach outside the buffer, whatever the canvas could show.
    winX0 = std::max<int64_t>(winX0, 0);
    winY0 = std::max<int64_t>(winY0, 0);
    winX1 = std::min(winX1, bw);
    winY1 = std::min(winY1, bh);
    if (winX1 <= winX0 || winY1 <= winY0) return;
    const int64_t winW = winX1 - winX0;
    std::vector<float> buf(size_t(winW * (winY1 - winY0)), 0.0f);
    for (size_t k = 0; k < lines.size(); ++k) {
        const Int32Array glyphs = utf8ToGlyphs(lines[k]);
        const double lineWidth = plainLineAdvance(f, glyphs);
        // Each line is placed within the width of the widest text extent: for w = 50 and a line of
        // 30 the pen starts at 2, 12 or 22 for left, centred and right.
        double pen = 2.0;
        if (lineAlign == LineAlign::Centered) pen = (w - lineWidth) * 0.5 + 2;
        if (lineAlign == LineAlign::Right) pen = w - lineWidth + 2;
        for (int32_t g : glyphs) {
            const int32_t* m = f.metrics[g];
            const int64_t gw = m[kGlyphWidth], gh = m[kGlyphHeight];
            // The glyph goes to the nearest whole cell, while the pen keeps its fraction, so
            // rounding errors do not add up along the line.
            const int64_t left = pixelFloor(m[kGlyphXBearing] + pen + 0.5);
            // Lines are 1.2 line heights apart. The place is computed from k afresh for every
            // line, not summed from line to line.
            const int64_t top = pixelFloor(double(k) * 1.2 * f.lineHeight + f.ascent + 2 + m[kGlyphYOffset] + 0.5);
            // The pen must move before the visibility test below, or a skipped glyph would shift
            // all that follow it.
            pen += double(f.advances[g]);
            if (left + gw <= winX0 || left >= winX1 || top + gh <= winY0 || top >= winY1) continue;
            // One byte of coverage per cell, gw bytes per row, starting at this glyph's offset in
            // the font's shared bitmap data.
            const uint8_t* bits = f.bitmaps.data() + m[kGlyphOffset];
            for (int64_t r = 0; r < gh; ++r) {
                const int64_t by = top + r;
                // A glyph can be partly inside the window; rows and columns outside it have no
                // place in the buffer and must be skipped.
                if (by < winY0 || by >= winY1) continue;
                float* row = buf.data() + (by - winY0) * winW;
                for (int64_t c = 0; c < gw; ++c) {
                    const int64_t bx = left + c;
                    if (bx < winX0 || bx >= winX1) continue;
                    const uint8_t b = bits[r * gw + c];
                    if (b == 0) continue;
                    const float a = float(b) / 255.0f;
                    float& cov = row[bx - winX0];
                    // Joins overlapping glyphs as 1 - (1 - cov) * (1 - a), so two halves give 0.75
                    // and not 1. Plain adding would make overlaps too dark, and overwriting would
                    // erase the earlier glyph.
                    cov = cov + a - a * cov;
                }
            }
        }
    }
    float* rgb = canvas.rgb.data();
    PlainInkBox ink;
    if (upright) {
        for (int64_t by = winY0; by < winY1; ++by) {
            // The window was clipped to the canvas, so r and c need no further bounds check.
            const int64_t r = oy + by;
            const float* row = buf.data() + (by - winY0) * winW;
            for (int64_t bx = winX0; bx < winX1; ++bx) {
                const float v = row[bx - winX0];
                // Cells without coverage are not painted and do not widen the ink box.
                if (!(v > 0.0f)) continue;
                const int64_t c = ox + bx;
                plainBlendPixel(rgb + (r * cw + c) * 3, v, color);
                ink.add(c, r);
            }
        }
        ink.mergeInto(canvas);
        return;
    }
    // Reads one coverage value. Neighbours beyond the window count as empty, so the edge of the
    // text fades out instead of reading outside the buffer.
    auto cell = [&](int64_t i, int64_t j) -> double {
        if (i < winX0 || j < winY0 || i >= winX1 || j >= winY1) return 0.0;
        return double(buf[size_t((j - winY0) * winW + (i - winX0))]);
    };
    // Visits every pixel of the clipped box, including those the turned text does not touch; the
    // range check on fi and fj drops them.
    for (int64_t r = r0; r <= r1; ++r) {
        const double dy = r + 0.5 - y;
        for (int64_t l = c0; l <= c1; ++l) {
            const double dx = l + 0.5 - x;
            // The inverse turn of the pixel's centre. The final 0.5 is taken off because cell i
            // has its centre at i + 0.5, so a whole sx falls exactly on a cell.
            const double sx = dx * C - dy * S + ax - 0.5;
            const double sy = dx * S + dy * C + ay - 0.5;
            const double fi = std::floor(sx), fj = std::floor(sy);
            // An index of -1 is let through because the neighbour at 0 can still add coverage. The
            // test is written so that a NaN is rejected too.
            if (!(fi >= -1.0 && fj >= -1.0 && fi < double(bw) && fj < double(bh))) continue;
            const int64_t i = int64_t(fi), j = int64_t(fj);
            const double fx = sx - fi, fy = sy - fj;
            // Weights the four nearest cells by closeness. For fx = 0.25 and fy = 0.5 the weights
            // are 0.375, 0.125, 0.375 and 0.125, which add up to 1.
            const double v = (1 - fx) * (1 - fy) * cell(i, j) + fx * (1 - fy) * cell(i + 1, j) +
                             (1 - fx) * fy * cell(i, j + 1) + fx * fy * cell(i + 1, j + 1);
            // Sampling leaves faint traces around the glyphs. Values up to 0.002 are neither
            // painted nor counted in the ink box, whereas the upright path paints all coverage
            // above zero.
            if (!(v > 0.002)) continue;
            // The value is limited in double and only then narrowed to float; the order of these
            // roundings is part of the exact result.
            plainBlendPixel(rgb + (r * cw + l) * 3, float(std::min(v, 1.0)), color);
            ink.add(l, r);
        }
    }
    ink.mergeInto(canvas);
}

// ---- comparison ---------------------------------------------------------------

// A canvas with a tile grid, its pixels a smooth colour ramp (not white), so
// that blending is checked on varied backgrounds. Its tiles are marked
// painted, as every drawing routine marks the tiles it paints: a pixel of a
// tile left unmarked is taken to be white. Without ramp: a white canvas.
Canvas rampCanvas(int32_t w, int32_t h, bool ramp = true) {
    // EXPECT is used since ASSERT can not be used in a function that returns a value.
    Canvas c;
    EXPECT_TRUE(resizeCanvas(c, w, h));
    if (!ramp) return c;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            float* px = c.rgb.data() + (y * w + x) * 3;
            px[0] = float(x) / float(w);
            px[1] = 1.0f - float(y) / float(h);
            // A diagonal pattern that repeats every 17 pixels, from 0 to 1: x = 20 and y = 3 give
            // 23 % 17 = 6, so 0.375.
            px[2] = float((x + y) % 17) / 16.0f;
        }
    markInkTiles(c, 0, 0, w - 1, h - 1);
    return c;
}

// Bit-for-bit equality of the pixel values, the ink box and the ink tiles.
void expectSameCanvas(const Canvas& a, const Canvas& b) {
    // Stops here on different sizes, since the loop reads both canvases by the same index.
    ASSERT_EQ(a.rgb.size(), b.rgb.size());
    size_t differing = 0, first = 0;
    // Comparing bytes also tells 0.0 from -0.0, which == would take as equal. All differing values
    // are counted, but only the first position is kept for the message.
    for (size_t k = 0; k < a.rgb.size(); ++k)
        if (std::memcmp(&a.rgb[k], &b.rgb[k], sizeof(float)) != 0 && differing++ == 0) first = k;
    // Three values make one pixel: on a canvas 400 wide, value 1205 belongs to pixel number 401,
    // which is column 1 of row 1.
    EXPECT_EQ(differing, 0u) << "first at pixel " << first / 3 % size_t(a.width) << ", "
                             << first / 3 / size_t(a.width) << ": " << a.rgb[first] << " vs " << b.rgb[first];
    EXPECT_EQ(a.inkMinX, b.inkMinX);
    EXPECT_EQ(a.inkMinY, b.inkMinY);
    EXPECT_EQ(a.inkMaxX, b.inkMaxX);
    EXPECT_EQ(a.inkMaxY, b.inkMaxY);
    EXPECT_EQ(a.inkTiles, b.inkTiles);
}

// The arguments of one drawText call, apart from the colour; lines is the alignment of the lines
// among themselves.
struct DrawCase {
    const char* name;
    std::string text;
    uint32_t font;
    double x, y, angle;
    TextAlignH hAlign;
    TextAlignV vAlign;
    LineAlign lines;
};

// The literal is split before "12.5" because a hex escape takes in every hex digit that follows
// it, so the digits would become part of the last byte.
const char kMultiLine[] = "Velocity (km/s)\n\xE2\x88\x92" "12.5\xC2\xB0 by gLon\nx";

TEST(DrawTextSamePixels, TableOfTexts) {
    using H = TextAlignH;
    using V = TextAlignV;
    using L = LineAlign;
    const DrawCase cases[] = {
        {"font 0 straight", "gLon \xE2\x88\x92" "180", 0, 120.3, 80.6, 0.0, H::Left, V::Baseline, L::Left},
        {"font 1 straight centred", "  Title with   gaps  (qvBrin)", 1, 200.5, 40.5, 0.0, H::Center, V::Bottom,
         L::Centered},
        {"font 2 straight right", "1,000  17:33", 2, 390.0, 150.25, 0.0, H::Right, V::Middle, L::Left},
        {"font 3 straight top", "+000 gLon", 3, 10.75, 10.0, 0.0, H::Left, V::Top, L::Left},
        {"font 4 straight", "Az 45\xC2\xB0", 4, 300.0, 250.0, 0.0, H::Center, V::Middle, L::Left},
        {"font out of range", "x = 1", 9, 50.0, 50.0, 0.0, H::Left, V::Top, L::Left},
        {"multi-line left", kMultiLine, 0, 60.0, 40.0, 0.0, H::Left, V::Top, L::Left},
        {"multi-line centred", kMultiLine, 0, 200.0, 150.0, 0.0, H::Center, V::Middle, L::Centered},
        {"multi-line right", kMultiLine, 4, 399.0, 299.0, 0.0, H::Right, V::Bottom, L::Right},
        {"quarter turn", kMultiLine, 0, 200.0, 150.0, 90.0, H::Center, V::Bottom, L::Centered},
        {"quarter turn, pixel corner anchor", "Rotated 12", 0, 100.0, 250.0, 90.0, H::Left, V::Top, L::Left},
        {"quarter turn font 1", "Velocity Data Counts", 1, 35.5, 280.25, 90.0, H::Center, V::Baseline, L::Left},
        {"three quarter turn", kMultiLine, 2, 150.0, 100.0, 270.0, H::Right, V::Middle, L::Right},
        {"minus quarter turn", "7,506  11:10", 0, 250.0, 20.0, -90.0, H::Right, V::Middle, L::Left},
        {"30 degrees", kMultiLine, 0, 180.0, 200.0, 30.0, H::Left, V::Baseline, L::Left},
        {"45 degrees tick", "2,000  17:33", 0, 200.0, 120.0, 45.0, H::Right, V::Top, L::Left},
        {"-45 degrees", kMultiLine, 3, 100.0, 100.0, -45.0, H::Center, V::Top, L::Centered},
        {"half turn", kMultiLine, 4, 220.0, 140.0, 180.0, H::Left, V::Bottom, L::Right},
        {"tiny angle", "HHHH nearly level", 0, 100.0, 100.0, 1e-9, H::Left, V::Baseline, L::Left},
        {"full turn", "one full turn", 0, 100.0, 100.0, 360.0, H::Left, V::Baseline, L::Left},
        {"steep 89.9", "steep", 1, 100.0, 200.0, 89.9, H::Left, V::Baseline, L::Left},
        {"off the left edge", "WWW\nWWW", 1, -12.0, 20.0, 0.0, H::Left, V::Middle, L::Left},
        {"off the left edge turned", "WWW\nWWW", 1, -12.0, 20.0, 30.0, H::Left, V::Middle, L::Left},
        {"off the bottom right", kMultiLine, 0, 380.0, 290.0, 0.0, H::Left, V::Top, L::Left},
        {"off the bottom right turned", kMultiLine, 0, 380.0, 290.0, -150.0, H::Left, V::Top, L::Left},
        {"off the top turned", "Galactic Longitude", 0, 200.0, 5.0, 90.0, H::Center, V::Middle, L::Left},
        {"far away", "W", 0, 5000.0, -3000.0, 30.0, H::Left, V::Baseline, L::Left},
        {"overlapping glyphs", "KATTY /\\ VYT fj_J", 0, 30.0, 100.0, 0.0, H::Left, V::Baseline, L::Left},
        {"overlapping lines", "gjpqy_\n(|)[Hf]\n|||", 3, 200.0, 150.0, 0.0, H::Center, V::Middle, L::Centered},
        {"empty", "", 0, 100.0, 100.0, 0.0, H::Left, V::Top, L::Left},
        {"empty turned", "", 0, 100.0, 100.0, 90.0, H::Left, V::Top, L::Left},
        {"blanks only", "   \n  ", 1, 100.0, 100.0, 45.0, H::Center, V::Middle, L::Centered},
        {"empty lines around", "\nmiddle\n", 0, 150.0, 150.0, 0.0, H::Center, V::Middle, L::Centered},
        {"bytes without glyph and a zero", std::string("\t\xC3\xA9\xE2\nab\0cd", 11), 0, 100.0, 150.0, 20.0,
         H::Left, V::Middle, L::Left},
    };
    const ColorRgb colors[2] = {{0.0f, 0.0f, 0.0f}, {0.8f, 0.1f, 0.35f}};
    // Every text is drawn on both backgrounds. On white no tile is marked beforehand, so tiles
    // that a draw marks wrongly or leaves out show up there.
    for (const DrawCase& c : cases)
        for (bool ramp : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ramp ? " on the ramp" : " on white"));
            Canvas fast = rampCanvas(400, 300, ramp), plain = rampCanvas(400, 300, ramp);
            for (const ColorRgb& color : colors) {  // the second draw blends over the first
                drawText(fast, c.x, c.y, c.text, c.font, color, c.angle, c.hAlign, c.vAlign, c.lines);
                plainDrawText(plain, c.x, c.y, c.text, c.font, color, c.angle, c.hAlign, c.vAlign, c.lines);
            }
            expectSameCanvas(fast, plain);
        }
}

TEST(DrawTextSamePixels, RandomAnchorsAnglesAndFonts) {
    // Anchors anywhere on and around the canvas, any angle (a quarter of
    // them exact multiples of 45 degrees), any font and alignment, drawn one
    // over the other on one canvas, the ramp or a white one.
    const std::string texts[] = {"0", "\xE2\x88\x92" "200", "Galactic Longitude (degrees)", kMultiLine,
                                 "  ModelObs     (qvLumi)", "WWW\nW\n\nWW", "KATTY /\\ VY\n_J"};
    // The seed is fixed so that a failing draw can be repeated. The generator runs on from the
    // ramp to the white canvas, so the two get different draws.
    std::mt19937_64 rng(20261218);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (bool ramp : {true, false}) {
        Canvas fast = rampCanvas(320, 240, ramp), plain = rampCanvas(320, 240, ramp);
        for (int k = 0; k < 400; ++k) {
            const std::string& text = texts[rng() % std::size(texts)];
            const uint32_t font = uint32_t(rng() % 5);
            // The canvas is 320 by 240, so anchors reach 80 pixels past its left and right edges
            // and 60 past its top and bottom.
            const double x = -80.0 + 480.0 * unit(rng), y = -60.0 + 360.0 * unit(rng);
            double angle = -360.0 + 720.0 * unit(rng);
            // Gives -360 to 360 degrees in steps of 45. The cast to a signed type comes before the
            // subtraction, which would wrap around in unsigned arithmetic.
            if (k % 4 == 0) angle = 45.0 * double(int64_t(rng() % 17) - 8);
            // One draw in eight is upright, since a random angle would hardly ever be exactly zero
            // and reach that path.
            if (k % 8 == 1) angle = 0.0;
            const auto hAlign = TextAlignH(rng() % 3);
            const auto vAlign = TextAlignV(rng() % 4);
            const auto lines = LineAlign(rng() % 3);
            const ColorRgb color{float(unit(rng)), float(unit(rng)), float(unit(rng))};
            drawText(fast, x, y, text, font, color, angle, hAlign, vAlign, lines);
            plainDrawText(plain, x, y, text, font, color, angle, hAlign, vAlign, lines);
            // A quick check after every draw, so that a difference is tied to the draw that caused
            // it and not found only at the end.
            const bool same = std::memcmp(fast.rgb.data(), plain.rgb.data(), fast.rgb.size() * sizeof(float)) == 0 &&
                              fast.inkMinX == plain.inkMinX && fast.inkMinY == plain.inkMinY &&
                              fast.inkMaxX == plain.inkMaxX && fast.inkMaxY == plain.inkMaxY &&
                              fast.inkTiles == plain.inkTiles;
            if (!same) {
                ADD_FAILURE() << "draw " << k << ": \"" << text << "\" font " << font << " at (" << x << ", " << y
                              << ") angle " << angle << " alignment " << int(hAlign) << int(vAlign) << int(lines);
                expectSameCanvas(fast, plain);
                // Later draws go over the same canvases and would carry this difference along, so
                // only the first failing draw is reported.
                return;
            }
        }
    }
}

}  // namespace
}  // namespace qv
