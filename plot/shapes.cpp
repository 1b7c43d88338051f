// Rectangles with fractional edges.
#include "plot/shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// A rectangle's edges clamped in pixels and the canvas pixels it touches:
// rows from floor of the upper edge to ceil of the lower edge (exclusive),
// columns likewise, within the canvas. The bounds are clamped in double before
// they become integers.
struct RectSpan {
    double left = 0, right = 0, top = 0, bottom = 0;
    int64_t rowBegin = 0, rowEnd = 0, colBegin = 0, colEnd = 0;
};

// The span of the rectangle with corners (xa, ya) and (xb, yb); false for a
// corner that is not finite (nothing is drawn then).
bool rectSpan(const Canvas& canvas, double xa, double ya, double xb, double yb, RectSpan& span) {
    if (!std::isfinite(xa) || !std::isfinite(ya) || !std::isfinite(xb) || !std::isfinite(yb)) return false;
    span.left = clampPixel(std::min(xa, xb));
    span.right = clampPixel(std::max(xa, xb));
    span.top = clampPixel(std::min(ya, yb));
    span.bottom = clampPixel(std::max(ya, yb));
    span.rowBegin = std::max<int64_t>(pixelFloor(span.top), 0);
    span.rowEnd = std::min<int64_t>(pixelCeil(span.bottom), canvas.height);
    span.colBegin = std::max<int64_t>(pixelFloor(span.left), 0);
    span.colEnd = std::min<int64_t>(pixelCeil(span.right), canvas.width);
    return true;
}

// The part of pixel [index, index + 1) that lies between low and high.
float pixelOverlap(int64_t index, double low, double high) {
    return float(std::min(double(index + 1), high) - std::max(double(index), low));
}

// What the row-by-row routines take of a span: its last column and the
// horizontal overlaps of its first and last columns (a column strictly
// between them is covered across its whole width).
struct RectRows {
    int64_t colLast = 0;
    float firstOverlap = 0.0f, lastOverlap = 0.0f;
};

// The rows' view of a span; false when the span holds no pixel.
bool rectRows(const RectSpan& s, RectRows& r) {
    if (s.rowBegin >= s.rowEnd || s.colBegin >= s.colEnd) return false;
    r.colLast = s.colEnd - 1;
    r.firstOverlap = pixelOverlap(s.colBegin, s.left, s.right);
    r.lastOverlap = pixelOverlap(r.colLast, s.left, s.right);
    return true;
}

// Calls fn(column, row, covered fraction) for every canvas pixel of the
// rectangle's span that it covers by more than nothing.
template <class Fn>
void forEachCoveredPixel(const Canvas& canvas, double xa, double ya, double xb, double yb, Fn fn) {
    RectSpan s;
    if (!rectSpan(canvas, xa, ya, xb, yb, s)) return;
    for (int64_t row = s.rowBegin; row < s.rowEnd; ++row) {
        const float dy = pixelOverlap(row, s.top, s.bottom);
        for (int64_t col = s.colBegin; col < s.colEnd; ++col) {
            const float covered = std::min(pixelOverlap(col, s.left, s.right) * dy, 1.0f);
            if (covered > 0.0f) fn(int32_t(col), int32_t(row), covered);
        }
    }
}

}  // namespace

void fillRect(Canvas& canvas, double xa, double ya, double xb, double yb, ColorRgb color) {
    // The pixels and fractions of forEachCoveredPixel, row by row: a pixel
    // strictly between the first and last column of the rectangle's span is
    // covered across its whole width (its horizontal overlap is exactly 1),
    // so its fraction is the row's vertical overlap and the row's inner part
    // blends with one fraction in a loop the compiler vectorises; the two end
    // columns take their own fractions. The painted pixels of a row are one
    // run, which grows the ink box once.
    RectSpan s;
    RectRows r;
    if (!rectSpan(canvas, xa, ya, xb, yb, s) || !rectRows(s, r)) return;
    const int64_t rowBegin = s.rowBegin, rowEnd = s.rowEnd, colBegin = s.colBegin, colEnd = s.colEnd;
    // The colour repeated over the inner columns, channel by channel.
    const int64_t inner = std::max<int64_t>(r.colLast - colBegin - 1, 0);
    std::vector<float> tint(size_t(3 * inner));
    for (size_t i = 0; i < tint.size(); i += 3) {
        tint[i] = color.r;
        tint[i + 1] = color.g;
        tint[i + 2] = color.b;
    }
    auto blend = [&](float* p, float k) {
        p[0] = p[0] + (color.r - p[0]) * k;
        p[1] = p[1] + (color.g - p[1]) * k;
        p[2] = p[2] + (color.b - p[2]) * k;
    };
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        const float dy = pixelOverlap(row, s.top, s.bottom);
        float* rowPixels = canvas.rgb.data() + size_t(row) * size_t(canvas.width) * 3;
        int64_t first = colEnd, last = -1;
        const float firstCovered = std::min(r.firstOverlap * dy, 1.0f);
        if (firstCovered > 0.0f) {
            blend(rowPixels + size_t(colBegin) * 3, firstCovered);
            first = last = colBegin;
        }
        const float innerCovered = std::min(dy, 1.0f);
        if (inner > 0 && innerCovered > 0.0f) {
            float* p = rowPixels + size_t(colBegin + 1) * 3;
            const float* t = tint.data();
            for (int64_t i = 0; i < 3 * inner; ++i) p[i] = p[i] + (t[i] - p[i]) * innerCovered;
            first = std::min(first, colBegin + 1);
            last = r.colLast - 1;
        }
        if (r.colLast > colBegin) {
            const float lastCovered = std::min(r.lastOverlap * dy, 1.0f);
            if (lastCovered > 0.0f) {
                blend(rowPixels + size_t(r.colLast) * 3, lastCovered);
                first = std::min(first, r.colLast);
                last = r.colLast;
            }
        }
        if (last >= 0) markInkBox(canvas, int32_t(first), int32_t(row), int32_t(last), int32_t(row));
    }
}

void coverRect(Canvas& canvas, double xa, double ya, double xb, double yb) {
    // The box of the covered pixels is kept here and joined to the coverage
    // box once, so the loop does not store it pixel by pixel.
    float* coverage = canvas.coverage.data();
    const size_t stride = size_t(canvas.width);
    int32_t minX = canvas.covMinX, minY = canvas.covMinY, maxX = canvas.covMaxX, maxY = canvas.covMaxY;
    forEachCoveredPixel(canvas, xa, ya, xb, yb, [&](int32_t x, int32_t y, float k) {
        float& cell = coverage[size_t(y) * stride + size_t(x)];
        if (k > cell) cell = k;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    });
    canvas.covMinX = minX;
    canvas.covMinY = minY;
    canvas.covMaxX = maxX;
    canvas.covMaxY = maxY;
}

void blendRectAlone(Canvas& canvas, double xa, double ya, double xb, double yb, ColorRgb color, int32_t clipMinX,
                    int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY) {
    // The pixels and fractions of forEachCoveredPixel, row by row as fillRect
    // takes them (the inner columns are covered across their whole width),
    // each painted as blendCoverageRow paints a pixel holding that fraction.
    // The painted pixels of a row are one run, which grows the ink box at its
    // ends and marks the tiles it meets.
    RectSpan s;
    RectRows r;
    if (!rectSpan(canvas, xa, ya, xb, yb, s) || !rectRows(s, r)) return;
    const int64_t rowBegin = s.rowBegin, rowEnd = s.rowEnd, colBegin = s.colBegin, colEnd = s.colEnd;
    // The clip's columns within the rectangle's span.
    const int64_t paintBegin = std::max<int64_t>(colBegin, clipMinX);
    const int64_t paintLast = std::min<int64_t>(r.colLast, clipMaxX);
    bool coveredAny = false;
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        const float dy = pixelOverlap(row, s.top, s.bottom);
        const float firstCovered = std::min(r.firstOverlap * dy, 1.0f);
        const float lastCovered = std::min(r.lastOverlap * dy, 1.0f);
        const float innerCovered = std::min(dy, 1.0f);
        // The fraction of one column of the span.
        auto covered = [&](int64_t col) {
            return col == colBegin ? firstCovered : (col == r.colLast ? lastCovered : innerCovered);
        };
        if (firstCovered > 0.0f || lastCovered > 0.0f || (r.colLast - colBegin > 1 && innerCovered > 0.0f))
            coveredAny = true;
        if (row < clipMinY || row > clipMaxY) continue;
        float* rowPixels = canvas.rgb.data() + size_t(row) * size_t(canvas.width) * 3;
        int64_t first = colEnd, last = -1;
        for (int64_t col = paintBegin; col <= paintLast; ++col) {
            const float k = covered(col);
            if (!(k > 0.0f)) continue;
            paintCoverage(rowPixels + size_t(col) * 3, k, color, 1.0f);
            first = std::min(first, col);
            last = col;
        }
        if (last < 0) continue;
        for (int64_t tile = first >> kInkTileShift; tile <= last >> kInkTileShift; ++tile)
            markInkTile(canvas, int32_t(std::max(tile << kInkTileShift, first)), int32_t(row));
        growInk(canvas, int32_t(first), int32_t(row));
        growInk(canvas, int32_t(last), int32_t(row));
    }
    if (!coveredAny) return;
    // blendCoverage leaves the coverage box empty once it has painted.
    canvas.covMinX = canvas.width;
    canvas.covMinY = canvas.height;
    canvas.covMaxX = -1;
    canvas.covMaxY = -1;
}

}  // namespace qv
