// Built-in fonts and text drawing.
#include "plot/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "runtime/ascii.h"
#include "runtime/units.h"
#include "runtime/utf8.h"

namespace qv {

namespace {

// The value of one hex digit of the generated glyph data (which holds no
// other bytes); anything else counts as 0.
int hexDigitValue(char c) { return std::max(asciiHexValue(c), 0); }

// Sum of the advances of the glyphs begin..end, in double, in text order.
double lineAdvance(const FontRecord& f, const int32_t* begin, const int32_t* end) {
    double width = 0.0;
    for (const int32_t* g = begin; g != end; ++g) width += double(f.advances[*g]);
    return width;
}

// The glyphs of every line of a text, decoded once: line k is
// glyphs[lineEnds[k - 1] .. lineEnds[k]), the first line starting at 0. Lines
// are cut as splitLines cuts them and each is decoded as utf8ToGlyphs decodes it.
struct GlyphLines {
    Int32Array glyphs;
    std::vector<size_t> lineEnds;

    size_t count() const { return lineEnds.size(); }
    const int32_t* begin(size_t k) const { return glyphs.data() + (k == 0 ? 0 : lineEnds[k - 1]); }
    const int32_t* end(size_t k) const { return glyphs.data() + lineEnds[k]; }
};

GlyphLines glyphLines(std::string_view text) {
    GlyphLines lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        const std::string_view line =
            nl == std::string_view::npos ? text.substr(start) : text.substr(start, nl - start);
        for (uint32_t codePoint : decodeUtf8Lenient(line)) lines.glyphs.push_back(glyphIndex(codePoint));
        lines.lineEnds.push_back(lines.glyphs.size());
        if (nl == std::string_view::npos) return lines;
        start = nl + 1;
    }
}

// measureText of decoded lines.
TextSize linesSize(const FontRecord& f, const GlyphLines& lines) {
    TextSize size;
    for (size_t k = 0; k < lines.count(); ++k)
        size.width = std::max(size.width, lineAdvance(f, lines.begin(k), lines.end(k)));
    size.height = f.pointSize + f.ascent + double(lines.count() - 1) * 1.2 * f.lineHeight;
    return size;
}

// Box of the pixels painted by one drawText, merged into the canvas ink box at the end.
struct InkBox {
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    void add(int64_t c, int64_t r) {
        minX = std::min(minX, c);
        minY = std::min(minY, r);
        maxX = std::max(maxX, c);
        maxY = std::max(maxY, r);
    }
    void mergeInto(Canvas& canvas) const {
        if (maxX < minX) return;
        markInkTiles(canvas, int32_t(minX), int32_t(minY), int32_t(maxX), int32_t(maxY));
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

// rgb = rgb + min(v, 1) x (color - rgb) for one pixel.
inline void blendPixel(float* px, float v, const ColorRgb& color) {
    const float a = std::min(v, 1.0f);
    px[0] = px[0] + a * (color.r - px[0]);
    px[1] = px[1] + a * (color.g - px[1]);
    px[2] = px[2] + a * (color.b - px[2]);
}

// blendPixel for a text, which blends each canvas pixel once: a pixel in a
// tile nothing painted is white (1.0), so it is blended from white without
// being read, and its page of the white layer is first written instead of
// read and then copied for the write. tileRow: inkTileRowOf the pixel's row.
inline void blendTextPixel(float* px, float v, const ColorRgb& color, const uint8_t* tileRow, int64_t column) {
    if (tileRow != nullptr && tileRow[column >> kInkTileShift] == 0) {
        float white[3] = {1.0f, 1.0f, 1.0f};
        blendPixel(white, v, color);
        std::memcpy(px, white, sizeof white);
        return;
    }
    blendPixel(px, v, color);
}

}  // namespace

namespace {

FontTable buildFontTable() {
    const FontData* const data[kFontCount] = {&kFontData0, &kFontData1, &kFontData2, &kFontData3,
                                              &kFontData4};
    FontTable table;
    for (uint32_t i = 0; i < kFontCount; ++i) {
        const FontData& d = *data[i];
        FontRecord& f = table[i];
        f.lineHeight = d.lineHeight;
        f.ascent = d.ascent;
        f.pointSize = d.pointSize;
        f.metrics = d.metrics;
        f.advances = d.advances;
        const size_t n = size_t(d.bitmapHexLength / 2);
        f.bitmaps.assign(n, 0);
        for (size_t k = 0; k < n; ++k)
            f.bitmaps[k] = uint8_t(hexDigitValue(d.bitmapHex[2 * k]) * 16 + hexDigitValue(d.bitmapHex[2 * k + 1]));
        f.coverage.resize(n);
        for (size_t k = 0; k < n; ++k) f.coverage[k] = float(f.bitmaps[k]) / 255.0f;
    }
    return table;
}

}  // namespace

const FontTable& builtinFonts() {
    // Built on the first call (the language makes that safe from any thread)
    // and never changed afterwards.
    static const FontTable table = buildFontTable();
    return table;
}

const FontRecord& fontRecord(uint32_t font) { return builtinFonts()[font < kFontCount ? font : 0]; }

int32_t glyphIndex(uint32_t codePoint) {
    if (codePoint >= 32 && codePoint <= 126) return int32_t(codePoint - 32);
    if (codePoint == 0x2212u) return kGlyphMinus;
    if (codePoint == 0x00B0u) return kGlyphDegree;
    return kGlyphQuestion;
}

Int32Array utf8ToGlyphs(std::string_view text) {
    Int32Array glyphs;
    for (uint32_t codePoint : decodeUtf8Lenient(text)) glyphs.push_back(glyphIndex(codePoint));
    return glyphs;
}

StringList splitLines(std::string_view text) {
    StringList lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

TextSize measureText(std::string_view text, uint32_t font) { return linesSize(fontRecord(font), glyphLines(text)); }

namespace {

// The text buffer is cut in square tiles of kTextTileSide cells; drawing
// skips whole the tiles no glyph reaches.
constexpr int64_t kTextTileShift = 3;
constexpr int64_t kTextTileSide = int64_t(1) << kTextTileShift;

// The first l in lo..hi where holds(l) is true, hi + 1 when there is none,
// for a test that is false up to some l and true from there on. The search
// starts at guess (any value) and widens from it, so a close guess costs a
// few tests.
template <typename Test>
int64_t firstTrue(int64_t lo, int64_t hi, int64_t guess, Test holds) {
    auto test = [&](int64_t l) { return l > hi || holds(l); };
    guess = std::clamp(guess, lo, hi + 1);
    int64_t a, b;  // the answer lies in a..b, and test(b) is true
    if (test(guess)) {
        a = lo;
        b = guess;
        for (int64_t step = 1; b - step >= lo; step *= 2) {
            if (!test(b - step)) {
                a = b - step + 1;
                break;
            }
            b -= step;
        }
    } else {
        a = guess + 1;
        b = hi + 1;
        for (int64_t step = 1; a + step - 1 <= hi; step *= 2) {
            if (test(a + step - 1)) {
                b = a + step - 1;
                break;
            }
            a += step;
        }
    }
    while (a < b) {
        const int64_t mid = a + (b - a) / 2;
        if (test(mid))
            b = mid;
        else
            a = mid + 1;
    }
    return a;
}

// Narrows the canvas columns la..lb of one row to those whose buffer position
// s(l) has its floor in lo..hi. s is the position as the pixel loop computes
// it: an affine function of l with slope `slope`, evaluated step by step in
// double, each step rounding monotonically, so its floor is monotone along
// the row and the columns kept are exactly one run; bisection finds its ends
// from guesses made with the slope.
template <typename Position>
void keepColumnsReading(int64_t& la, int64_t& lb, Position s, double slope, double x, int64_t lo, int64_t hi) {
    if (la > lb) return;
    const double offset = s(la) - (double(la) + 0.5 - x) * slope;  // s(l) ~ (l + 0.5 - x) slope + offset
    auto guess = [&](double target) -> int64_t {
        double l = x - 0.5 + (target - offset) / slope;
        if (!(l > double(la) - 1.0)) l = double(la) - 1.0;  // also for NaN
        if (!(l < double(lb) + 2.0)) l = double(lb) + 2.0;
        return int64_t(std::floor(l));
    };
    auto atLeastLo = [&](int64_t l) { return std::floor(s(l)) >= double(lo); };
    auto atMostHi = [&](int64_t l) { return std::floor(s(l)) <= double(hi); };
    int64_t a, b;
    if (slope >= 0.0) {
        a = firstTrue(la, lb, guess(double(lo)), atLeastLo);
        b = firstTrue(la, lb, guess(double(hi) + 1.0), [&](int64_t l) { return !atMostHi(l); }) - 1;
    } else {
        a = firstTrue(la, lb, guess(double(hi) + 1.0), atMostHi);
        b = firstTrue(la, lb, guess(double(lo)), [&](int64_t l) { return !atLeastLo(l); }) - 1;
    }
    la = a;
    lb = b;
}

// One glyph placed in the text buffer: its coverage (width columns a row),
// its cell (0, 0) at buffer column left, row top, and its rows rA..rB - 1 and
// columns cA..cB - 1 that lie inside the buffer window.
struct GlyphInWindow {
    const float* bits;
    int64_t width;
    int64_t left, top;
    int64_t rA, rB, cA, cB;
    size_t line;
};

// Calls visit(GlyphInWindow) for every glyph of the text, in text order, that
// has cells inside the buffer window columns winX0..winX1 - 1, rows
// winY0..winY1 - 1. Each line starts at buffer column 2 (or is centred or
// right-aligned in the block width w) and its baseline lies ascent + 2 +
// k x 1.2 x lineHeight rows down.
template <typename Visit>
void forEachGlyphInWindow(const FontRecord& f, const GlyphLines& lines, double w, LineAlign lineAlign, int64_t winX0,
                          int64_t winX1, int64_t winY0, int64_t winY1, Visit visit) {
    for (size_t k = 0; k < lines.count(); ++k) {
        const int32_t* first = lines.begin(k);
        const int32_t* last = lines.end(k);
        const double lineWidth = lineAdvance(f, first, last);
        double pen = 2.0;
        if (lineAlign == LineAlign::Centered) pen = (w - lineWidth) * 0.5 + 2;
        if (lineAlign == LineAlign::Right) pen = w - lineWidth + 2;
        for (const int32_t* glyph = first; glyph != last; ++glyph) {
            const int32_t g = *glyph;
            const int32_t* m = f.metrics[g];
            const int64_t gw = m[kGlyphWidth], gh = m[kGlyphHeight];
            const int64_t left = pixelFloor(m[kGlyphXBearing] + pen + 0.5);
            const int64_t top = pixelFloor(double(k) * 1.2 * f.lineHeight + f.ascent + 2 + m[kGlyphYOffset] + 0.5);
            pen += double(f.advances[g]);
            const int64_t rA = std::max<int64_t>(winY0 - top, 0), rB = std::min<int64_t>(winY1 - top, gh);
            const int64_t cA = std::max<int64_t>(winX0 - left, 0), cB = std::min<int64_t>(winX1 - left, gw);
            if (rA >= rB || cA >= cB) continue;
            visit(GlyphInWindow{f.coverage.data() + m[kGlyphOffset], gw, left, top, rA, rB, cA, cB, k});
        }
    }
}

// Adds n glyph coverages a to the buffer cells dst[0..n - 1]: c = c + a - a c.
// A coverage of 0 leaves the cell's bits unchanged (cells hold values in
// 0..1, never -0), so no cell is skipped and the loop can run on vector
// registers.
inline void accumulateCoverage(float* dst, const float* src, int64_t n) {
    for (int64_t c = 0; c < n; ++c) dst[c] = dst[c] + src[c] - src[c] * dst[c];
}

// Starts loading the canvas pixels x0..x1 of one row into the cache: a text
// paints a few pixels on each of many canvas rows, lines that are seldom in
// the cache, and waiting for them one by one costs more than the drawing.
inline void prefetchPixels(const float* row, int64_t x0, int64_t x1) {
    const char* first = reinterpret_cast<const char*>(row + x0 * 3);
    const char* last = reinterpret_cast<const char*>(row + x1 * 3 + 2);
    for (const char* p = first; p < last; p += 64) __builtin_prefetch(p, 1);
    __builtin_prefetch(last, 1);
}

}  // namespace

void drawText(Canvas& canvas, double x, double y, std::string_view text, uint32_t font, ColorRgb color,
              double angleDeg, TextAlignH hAlign, TextAlignV vAlign, LineAlign lineAlign) {
    // Font, lines, block size.
    const FontRecord& f = fontRecord(font);
    const GlyphLines lines = glyphLines(text);
    const TextSize size = linesSize(f, lines);
    const double w = size.width, h = size.height;
    const int64_t W = pixelCeil(w), H = pixelCeil(h);
    if (W <= 0 && H <= 0) return;
    // Non-finite anchors or angles draw nothing; neither does a canvas without pixels.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angleDeg)) return;
    const int64_t cw = canvas.width, ch = canvas.height;
    if (cw <= 0 || ch <= 0 || canvas.rgb.size() < size_t(cw * ch * 3)) return;

    // The text buffer has W + 4 columns and H + 4 rows (a 2-pixel margin).
    const int64_t bw = W + 4, bh = H + 4;

    // The anchor in the buffer.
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
        case TextAlignV::Baseline: ay = double(lines.count() - 1) * 1.2 * f.lineHeight + f.ascent + 2; break;
    }

    // Where the buffer lands on the canvas: unrotated, its column 0, row 0 at
    // (ox, oy); rotated, the canvas pixels c0..c1, r0..r1 that hold the
    // rotated buffer's corners, cut to the canvas; each of them samples the
    // buffer through the inverse rotation further down.
    const bool upright = angleDeg == 0.0;
    const double angle = kPi * angleDeg / 180.0;
    const double C = std::cos(angle), S = std::sin(angle);
    const int64_t ox = pixelFloor(x - ax + 0.5), oy = pixelFloor(y - ay + 0.5);
    int64_t c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    if (!upright) {
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        const double cornersX[2] = {0.0, double(bw)}, cornersY[2] = {0.0, double(bh)};
        for (double bx : cornersX)
            for (double by : cornersY) {
                const double X = x + (bx - ax) * C + (by - ay) * S;
                const double Y = y - (bx - ax) * S + (by - ay) * C;
                minX = std::min(minX, X);
                maxX = std::max(maxX, X);
                minY = std::min(minY, Y);
                maxY = std::max(maxY, Y);
            }
        if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
        c0 = std::max<int64_t>(pixelFloor(minX), 0);
        c1 = std::min<int64_t>(pixelCeil(maxX), cw - 1);
        r0 = std::max<int64_t>(pixelFloor(minY), 0);
        r1 = std::min<int64_t>(pixelCeil(maxY), ch - 1);
        if (c1 < c0 || r1 < r0) return;
    }

    // Only the part of the buffer that can reach the canvas is kept (columns
    // winX0 .. winX1 - 1, rows winY0 .. winY1 - 1), so a text far longer than
    // the picture costs no more memory than the picture. Every buffer cell a
    // canvas pixel reads lies inside it; the pixels come out as with the whole
    // buffer.
    int64_t winX0, winX1, winY0, winY1;
    if (upright) {
        winX0 = -ox;
        winX1 = cw - ox;
        winY0 = -oy;
        winY1 = ch - oy;
    } else {
        // Buffer positions read by the visited pixels: the map is affine, so
        // its extremes lie at the corners of the visited range; a margin of
        // cells covers the bilinear neighbours and rounding.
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
        winX0 = pixelFloor(minSx) - 2;
        winX1 = pixelFloor(maxSx) + 4;
        winY0 = pixelFloor(minSy) - 2;
        winY1 = pixelFloor(maxSy) + 4;
    }
    winX0 = std::max<int64_t>(winX0, 0);
    winY0 = std::max<int64_t>(winY0, 0);
    winX1 = std::min(winX1, bw);
    winY1 = std::min(winY1, bh);
    if (winX1 <= winX0 || winY1 <= winY0) return;

    float* rgb = canvas.rgb.data();
    InkBox ink;

    // Upright glyphs whose boxes do not overlap give every buffer cell the
    // coverage of at most one glyph, 0 + a - a 0 = a: they are blended
    // straight from their bitmaps, without a buffer. A glyph overlaps when it
    // starts left of the right end of an earlier glyph of its line or above
    // the bottom of an earlier line (a cautious test; overlapping texts take
    // the buffer below).
    if (upright) {
        bool apart = true;
        size_t line = 0;
        int64_t lineRight = INT64_MIN, lineBottom = INT64_MIN, linesBottom = INT64_MIN;
        forEachGlyphInWindow(f, lines, w, lineAlign, winX0, winX1, winY0, winY1, [&](const GlyphInWindow& g) {
            if (g.line != line) {
                linesBottom = std::max(linesBottom, lineBottom);
                lineRight = lineBottom = INT64_MIN;
                line = g.line;
            }
            if (g.left + g.cA < lineRight || g.top + g.rA < linesBottom) apart = false;
            lineRight = std::max(lineRight, g.left + g.cB);
            lineBottom = std::max(lineBottom, g.top + g.rB);
        });
        if (apart) {
            forEachGlyphInWindow(f, lines, w, lineAlign, winX0, winX1, winY0, winY1, [&](const GlyphInWindow& g) {
                for (int64_t r = g.rA; r < g.rB; ++r)
                    prefetchPixels(rgb + (oy + g.top + r) * cw * 3, ox + g.left + g.cA, ox + g.left + g.cB - 1);
                for (int64_t r = g.rA; r < g.rB; ++r) {
                    const float* src = g.bits + r * g.width;
                    const int64_t canvasRow = oy + g.top + r, col0 = ox + g.left;
                    float* out = rgb + (canvasRow * cw + col0) * 3;
                    const uint8_t* tileRow = inkTileRowOf(canvas, canvasRow);
                    int64_t firstPainted = -1, lastPainted = -1;
                    for (int64_t c = g.cA; c < g.cB; ++c) {
                        const float v = src[c];
                        if (!(v > 0.0f)) continue;
                        blendTextPixel(out + c * 3, v, color, tileRow, col0 + c);
                        if (firstPainted < 0) firstPainted = c;
                        lastPainted = c;
                    }
                    if (firstPainted >= 0) {
                        ink.add(col0 + firstPainted, canvasRow);
                        ink.add(col0 + lastPainted, canvasRow);
                    }
                }
            });
            ink.mergeInto(canvas);
            return;
        }
    }

    // The text buffer of float coverage: the window with a border of one zero
    // cell all round, so that the four cells a turned pixel reads need no
    // bounds check. Padded cell (p, q), at p + q x padW, is buffer cell
    // (winX0 - 1 + p, winY0 - 1 + q). A buffer of up to kTextScratchCells
    // cells is the canvas's text scratch.
    const int64_t padW = winX1 - winX0 + 2, padH = winY1 - winY0 + 2;
    std::vector<float> own;
    std::vector<float>& buf = size_t(padW * padH) <= kTextScratchCells ? canvas.textScratch : own;
    buf.assign(size_t(padW * padH), 0.0f);
    // Tiles of base cells (the first of the 2 x 2 cells a turned pixel reads)
    // that may read ink, marked from the glyph boxes: a tile left at 0 holds
    // only cells that are 0 and that read only cells that are 0.
    const int64_t tilesX = (padW + kTextTileSide - 1) >> kTextTileShift;
    const int64_t tilesY = (padH + kTextTileSide - 1) >> kTextTileShift;
    ByteArray tiles(size_t(tilesX * tilesY), 0);
    int64_t inkP0 = INT64_MAX, inkP1 = -1, inkQ0 = INT64_MAX, inkQ1 = -1;  // padded cells glyphs reach

    // Glyphs, line by line.
    forEachGlyphInWindow(f, lines, w, lineAlign, winX0, winX1, winY0, winY1, [&](const GlyphInWindow& g) {
        const int64_t p0 = g.left - winX0 + 1, q0 = g.top - winY0 + 1;  // padded cell of glyph cell (0, 0)
        for (int64_t r = g.rA; r < g.rB; ++r)
            accumulateCoverage(buf.data() + (q0 + r) * padW + p0 + g.cA, g.bits + r * g.width + g.cA, g.cB - g.cA);
        const int64_t pa = p0 + g.cA, pb = p0 + g.cB - 1, qa = q0 + g.rA, qb = q0 + g.rB - 1;
        inkP0 = std::min(inkP0, pa);
        inkP1 = std::max(inkP1, pb);
        inkQ0 = std::min(inkQ0, qa);
        inkQ1 = std::max(inkQ1, qb);
        for (int64_t ty = (qa - 1) >> kTextTileShift; ty <= qb >> kTextTileShift; ++ty)
            for (int64_t tx = (pa - 1) >> kTextTileShift; tx <= pb >> kTextTileShift; ++tx)
                tiles[size_t(ty * tilesX + tx)] = 1;
    });
    if (inkP1 < 0) return;  // no glyph reaches the window: nothing to paint

    if (upright) {
        // No rotation: copy without interpolation, the cells of marked tiles.
        const int64_t colOrigin = ox + winX0 - 1, rowOrigin = oy + winY0 - 1;  // canvas pixel of padded (0, 0)
        for (int64_t q = inkQ0; q <= inkQ1; ++q) {
            const uint8_t* tileRow = tiles.data() + (q >> kTextTileShift) * tilesX;
            const float* row = buf.data() + q * padW;
            const int64_t r = rowOrigin + q;
            float* out = rgb + r * cw * 3;
            const uint8_t* canvasTiles = inkTileRowOf(canvas, r);
            int64_t firstPainted = -1, lastPainted = -1;
            for (int64_t t = inkP0 >> kTextTileShift; t <= inkP1 >> kTextTileShift; ++t) {
                if (tileRow[t] == 0) continue;
                const int64_t pa = std::max(t << kTextTileShift, inkP0);
                const int64_t pb = std::min((t << kTextTileShift) + kTextTileSide - 1, inkP1);
                for (int64_t p = pa; p <= pb; ++p) {
                    const float v = row[p];
                    if (!(v > 0.0f)) continue;
                    const int64_t c = colOrigin + p;
                    blendTextPixel(out + c * 3, v, color, canvasTiles, c);
                    if (firstPainted < 0) firstPainted = c;
                    lastPainted = c;
                }
            }
            if (firstPainted >= 0) {
                ink.add(firstPainted, r);
                ink.add(lastPainted, r);
            }
        }
        ink.mergeInto(canvas);
        return;
    }

    // Rotation about the anchor, counter-clockwise on the image, bilinear
    // resampling; cells outside the buffer count 0. Only the base cells
    // iLo..iHi, jLo..jHi (buffer columns and rows) read any glyph cell; each
    // row visits only the pixels whose base cell lies there, and of those
    // only the ones in marked tiles.
    const int64_t iLo = winX0 - 1 + inkP0 - 1, iHi = winX0 - 1 + inkP1;
    const int64_t jLo = winY0 - 1 + inkQ0 - 1, jHi = winY0 - 1 + inkQ1;
    // dx C and dx S of every column (dx = l + 0.5 - x), the same products the
    // plain formula forms for each pixel.
    std::vector<double> columnTerms(size_t(2 * (c1 - c0 + 1)));
    for (int64_t l = c0; l <= c1; ++l) {
        const double dx = l + 0.5 - x;
        columnTerms[size_t(2 * (l - c0))] = dx * C;
        columnTerms[size_t(2 * (l - c0) + 1)] = dx * S;
    }
    for (int64_t r = r0; r <= r1; ++r) {
        const double dy = r + 0.5 - y;
        const double dyS = dy * S, dyC = dy * C;
        auto sxAt = [&](int64_t l) { return columnTerms[size_t(2 * (l - c0))] - dyS + ax - 0.5; };
        auto syAt = [&](int64_t l) { return columnTerms[size_t(2 * (l - c0) + 1)] + dyC + ay - 0.5; };
        int64_t la = c0, lb = c1;
        keepColumnsReading(la, lb, sxAt, C, x, iLo, iHi);
        keepColumnsReading(la, lb, syAt, S, x, jLo, jHi);
        float* out = rgb + r * cw * 3;
        const uint8_t* canvasTiles = inkTileRowOf(canvas, r);
        // Rows a little further down paint about the same columns.
        if (la <= lb && r + 3 <= r1) prefetchPixels(out + 3 * cw * 3, la, lb);
        int64_t firstPainted = -1, lastPainted = -1;
        const double* terms = columnTerms.data() + 2 * (la - c0);
        for (int64_t l = la; l <= lb; ++l, terms += 2) {
            const double sx = terms[0] - dyS + ax - 0.5;
            const double sy = terms[1] + dyC + ay - 0.5;
            // Floors by truncation: sx and sy lie within the buffer's few
            // thousand cells, and neither is -0 (each is a difference with 0.5).
            int64_t i = int64_t(sx), j = int64_t(sy);
            double fi = double(i), fj = double(j);
            if (fi > sx) {
                --i;
                fi -= 1.0;
            }
            if (fj > sy) {
                --j;
                fj -= 1.0;
            }
            const int64_t p = i - (winX0 - 1), q = j - (winY0 - 1);
            if (tiles[size_t((q >> kTextTileShift) * tilesX + (p >> kTextTileShift))] == 0) continue;
            const float* cell = buf.data() + q * padW + p;
            const double fx = sx - fi, fy = sy - fj;
            const double v = (1 - fx) * (1 - fy) * double(cell[0]) + fx * (1 - fy) * double(cell[1]) +
                             (1 - fx) * fy * double(cell[padW]) + fx * fy * double(cell[padW + 1]);
            if (!(v > 0.002)) continue;
            blendTextPixel(out + l * 3, float(std::min(v, 1.0)), color, canvasTiles, l);
            if (firstPainted < 0) firstPainted = l;
            lastPainted = l;
        }
        if (firstPainted >= 0) {
            ink.add(firstPainted, r);
            ink.add(lastPainted, r);
        }
    }
    ink.mergeInto(canvas);
    // The buffers and the glyph list are freed on return.
}

}  // namespace qv
