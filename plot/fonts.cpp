// Built-in fonts and text drawing.
#include "plot/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "runtime/ascii.h"
#include "runtime/units.h"
#include "runtime/utf8.h"

namespace qv {

namespace {

// The value of one hex digit of the generated glyph data (which holds no
// other bytes); anything else counts as 0.
int hexDigitValue(char c) { return std::max(asciiHexValue(c), 0); }

// Sum of the advances of a glyph list, in double.
double lineAdvance(const FontRecord& f, const Int32Array& glyphs) {
    double width = 0.0;
    for (int32_t g : glyphs) width += double(f.advances[g]);
    return width;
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

TextSize measureText(std::string_view text, uint32_t font) {
    const FontRecord& f = fontRecord(font);
    const StringList lines = splitLines(text);
    TextSize size;
    for (const String& line : lines) size.width = std::max(size.width, lineAdvance(f, utf8ToGlyphs(line)));
    size.height = f.pointSize + f.ascent + double(lines.size() - 1) * 1.2 * f.lineHeight;
    return size;
}

void drawText(Canvas& canvas, double x, double y, std::string_view text, uint32_t font, ColorRgb color,
              double angleDeg, TextAlignH hAlign, TextAlignV vAlign, LineAlign lineAlign) {
    // Font, lines, block size.
    const FontRecord& f = fontRecord(font);
    const StringList lines = splitLines(text);
    const TextSize size = measureText(text, font);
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
        case TextAlignV::Baseline: ay = double(lines.size() - 1) * 1.2 * f.lineHeight + f.ascent + 2; break;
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
    const int64_t winW = winX1 - winX0;

    // The text buffer of float coverage (its visible part).
    std::vector<float> buf(size_t(winW * (winY1 - winY0)), 0.0f);

    // Glyphs, line by line.
    for (size_t k = 0; k < lines.size(); ++k) {
        const Int32Array glyphs = utf8ToGlyphs(lines[k]);
        const double lineWidth = lineAdvance(f, glyphs);
        double pen = 2.0;
        if (lineAlign == LineAlign::Centered) pen = (w - lineWidth) * 0.5 + 2;
        if (lineAlign == LineAlign::Right) pen = w - lineWidth + 2;
        for (int32_t g : glyphs) {
            const int32_t* m = f.metrics[g];
            const int64_t gw = m[kGlyphWidth], gh = m[kGlyphHeight];
            const int64_t left = pixelFloor(m[kGlyphXBearing] + pen + 0.5);
            const int64_t top = pixelFloor(double(k) * 1.2 * f.lineHeight + f.ascent + 2 + m[kGlyphYOffset] + 0.5);
            pen += double(f.advances[g]);
            if (left + gw <= winX0 || left >= winX1 || top + gh <= winY0 || top >= winY1) continue;
            const uint8_t* bits = f.bitmaps.data() + m[kGlyphOffset];
            for (int64_t r = 0; r < gh; ++r) {
                const int64_t by = top + r;
                if (by < winY0 || by >= winY1) continue;
                float* row = buf.data() + (by - winY0) * winW;
                for (int64_t c = 0; c < gw; ++c) {
                    const int64_t bx = left + c;
                    if (bx < winX0 || bx >= winX1) continue;
                    const uint8_t b = bits[r * gw + c];
                    if (b == 0) continue;  // a = 0 leaves c unchanged
                    const float a = float(b) / 255.0f;
                    float& cov = row[bx - winX0];
                    cov = cov + a - a * cov;
                }
            }
        }
    }

    float* rgb = canvas.rgb.data();
    InkBox ink;

    if (upright) {
        // No rotation: copy without interpolation.
        for (int64_t by = winY0; by < winY1; ++by) {
            const int64_t r = oy + by;
            const float* row = buf.data() + (by - winY0) * winW;
            for (int64_t bx = winX0; bx < winX1; ++bx) {
                const float v = row[bx - winX0];
                if (!(v > 0.0f)) continue;
                const int64_t c = ox + bx;
                blendPixel(rgb + (r * cw + c) * 3, v, color);
                ink.add(c, r);
            }
        }
        ink.mergeInto(canvas);
        return;
    }

    // Rotation about the anchor, counter-clockwise on the image, bilinear
    // resampling; cells outside the buffer count 0.
    auto cell = [&](int64_t i, int64_t j) -> double {
        if (i < winX0 || j < winY0 || i >= winX1 || j >= winY1) return 0.0;
        return double(buf[size_t((j - winY0) * winW + (i - winX0))]);
    };
    for (int64_t r = r0; r <= r1; ++r) {
        const double dy = r + 0.5 - y;
        for (int64_t l = c0; l <= c1; ++l) {
            const double dx = l + 0.5 - x;
            const double sx = dx * C - dy * S + ax - 0.5;
            const double sy = dx * S + dy * C + ay - 0.5;
            const double fi = std::floor(sx), fj = std::floor(sy);
            if (!(fi >= -1.0 && fj >= -1.0 && fi < double(bw) && fj < double(bh))) continue;
            const int64_t i = int64_t(fi), j = int64_t(fj);
            const double fx = sx - fi, fy = sy - fj;
            const double v = (1 - fx) * (1 - fy) * cell(i, j) + fx * (1 - fy) * cell(i + 1, j) +
                             (1 - fx) * fy * cell(i, j + 1) + fx * fy * cell(i + 1, j + 1);
            if (!(v > 0.002)) continue;
            blendPixel(rgb + (r * cw + l) * 3, float(std::min(v, 1.0)), color);
            ink.add(l, r);
        }
    }
    ink.mergeInto(canvas);
    // The buffer and the line list are freed on return.
}

}  // namespace qv
