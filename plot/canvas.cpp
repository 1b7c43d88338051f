// Canvas, drawing primitives and colours.
#include "plot/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/platform.h"
#include "runtime/units.h"

namespace qv {

CanvasLayer::CanvasLayer(const CanvasLayer& other) { *this = other; }

CanvasLayer::CanvasLayer(CanvasLayer&& other) noexcept
    : values(other.values), count(other.count), mappedBytes(other.mappedBytes) {
    other.values = nullptr;
    other.count = 0;
    other.mappedBytes = 0;
}

CanvasLayer& CanvasLayer::operator=(const CanvasLayer& other) {
    if (this == &other) return *this;
    assign(other.count, 0.0f);
    if (other.count > 0) std::memcpy(values, other.values, other.count * sizeof(float));
    return *this;
}

CanvasLayer& CanvasLayer::operator=(CanvasLayer&& other) noexcept {
    if (this == &other) return *this;
    clear();
    values = other.values;
    count = other.count;
    mappedBytes = other.mappedBytes;
    other.values = nullptr;
    other.count = 0;
    other.mappedBytes = 0;
    return *this;
}

CanvasLayer::~CanvasLayer() { clear(); }

void CanvasLayer::clear() {
    unmapFloats(values, mappedBytes);
    values = nullptr;
    count = 0;
    mappedBytes = 0;
}

void CanvasLayer::assign(size_t n, float value) {
    clear();
    if (n == 0) return;
    const bool white = value == 1.0f;
    values = mapFloats(n, white, mappedBytes);
    if (values == nullptr) throw std::bad_alloc();
    count = n;
    // Fresh pages read as 0.0 or (white) 1.0; anything else, and -0.0, is written.
    if (!white && (value != 0.0f || std::signbit(value))) std::fill(values, values + n, value);
}

bool operator==(const CanvasLayer& a, const CanvasLayer& b) {
    return a.count == b.count && std::equal(a.begin(), a.end(), b.begin());
}

int64_t pixelFloor(double v) { return int64_t(std::floor(clampPixel(v))); }
int64_t pixelCeil(double v) { return int64_t(std::ceil(clampPixel(v))); }
int64_t pixelTrunc(double v) { return int64_t(clampPixel(v)); }

void fillWhite(float* p, size_t n) {
    size_t k = 0;
#if defined(__SSE2__)
    // A plain fill loop stays scalar at -O2; this one stores 16 floats a turn.
    const __m128 white = _mm_set1_ps(1.0f);
    for (; k + 16 <= n; k += 16) {
        _mm_storeu_ps(p + k, white);
        _mm_storeu_ps(p + k + 4, white);
        _mm_storeu_ps(p + k + 8, white);
        _mm_storeu_ps(p + k + 12, white);
    }
#endif
    for (; k < n; ++k) p[k] = 1.0f;
}

void whitenFloats(float* p, size_t n) {
    size_t k = 0;
#if defined(__SSE2__)
    const __m128 white = _mm_set1_ps(1.0f);
    for (; k + 16 <= n; k += 16) {
        const __m128 a = _mm_loadu_ps(p + k), b = _mm_loadu_ps(p + k + 4);
        const __m128 c = _mm_loadu_ps(p + k + 8), d = _mm_loadu_ps(p + k + 12);
        // Not equal to 1.0 (NaN included) anywhere in the block: written.
        const __m128 differs = _mm_or_ps(_mm_or_ps(_mm_cmpneq_ps(a, white), _mm_cmpneq_ps(b, white)),
                                         _mm_or_ps(_mm_cmpneq_ps(c, white), _mm_cmpneq_ps(d, white)));
        if (_mm_movemask_ps(differs) == 0) continue;
        _mm_storeu_ps(p + k, white);
        _mm_storeu_ps(p + k + 4, white);
        _mm_storeu_ps(p + k + 8, white);
        _mm_storeu_ps(p + k + 12, white);
    }
#endif
    for (; k < n; ++k)
        if (p[k] != 1.0f) p[k] = 1.0f;
}

namespace {

// Whitens the painted tiles of one tile row within the columns x0..x1 and the
// pixel rows y0..y1 of that tile row.
void whitenTileRow(Canvas& canvas, int32_t tileRow, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    const uint8_t* marks = canvas.inkTiles.data() + size_t(tileRow) * size_t(canvas.tileColumns);
    const int32_t lastTile = x1 >> kInkTileShift;
    for (int32_t t = x0 >> kInkTileShift; t <= lastTile; ++t) {
        if (marks[t] == 0) continue;
        int32_t end = t;
        while (end + 1 <= lastTile && marks[end + 1] != 0) ++end;
        const int32_t c0 = std::max(t << kInkTileShift, x0);
        const int32_t c1 = std::min(((end + 1) << kInkTileShift) - 1, x1);
        for (int32_t r = y0; r <= y1; ++r) {
            whitenFloats(canvas.rgb.data() + (size_t(r) * size_t(canvas.width) + size_t(c0)) * 3,
                         size_t(c1 - c0 + 1) * 3);
        }
        t = end;
    }
}

}  // namespace

void markInkTiles(Canvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!inkTilesValid(canvas)) return;
    const int32_t t0 = std::max(x0, 0) >> kInkTileShift, t1 = std::min(x1, canvas.width - 1) >> kInkTileShift;
    const int32_t r0 = std::max(y0, 0) >> kInkTileShift, r1 = std::min(y1, canvas.height - 1) >> kInkTileShift;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t t = t0; t <= t1; ++t) canvas.inkTiles[size_t(r) * size_t(canvas.tileColumns) + size_t(t)] = 1;
}

void noteTouchedTiles(Canvas& canvas) {
    if (canvas.touchedTiles.size() != canvas.inkTiles.size()) return;
    for (size_t k = 0; k < canvas.inkTiles.size(); ++k) canvas.touchedTiles[k] |= canvas.inkTiles[k];
}

namespace {

// Pages of one pixel row of a layer (bytesPerPixel a pixel) under the tiles
// of a tile row marked in either list.
int64_t rowPagesUnderTiles(const Canvas& canvas, int32_t tileRow, int64_t bytesPerPixel) {
    constexpr int64_t kPage = 4096;
    const size_t at = size_t(tileRow) * size_t(canvas.tileColumns);
    const uint8_t* touched = canvas.touchedTiles.data() + at;
    const uint8_t* painted = canvas.inkTiles.data() + at;
    const int64_t rowStart = int64_t(tileRow) * kInkTileSide * canvas.width * bytesPerPixel;
    int64_t pages = 0, lastPage = -1;
    for (int32_t t = 0; t < canvas.tileColumns; ++t) {
        if ((touched[t] | painted[t]) == 0) continue;
        const int64_t first = rowStart + int64_t(t) * kInkTileSide * bytesPerPixel;
        const int64_t end = rowStart + std::min<int64_t>(int64_t(t + 1) * kInkTileSide, canvas.width) * bytesPerPixel;
        const int64_t p0 = std::max(first / kPage, lastPage + 1), p1 = (end - 1) / kPage;
        if (p1 >= p0) pages += p1 - p0 + 1;
        lastPage = std::max(lastPage, p1);
    }
    return pages * kPage;
}

}  // namespace

int64_t canvasHeldBytes(const Canvas& canvas) {
    const int64_t mapped = int64_t(canvas.rgb.mappedBytes + canvas.coverage.mappedBytes);
    const int64_t marks = int64_t(canvas.inkTiles.capacity() + canvas.touchedTiles.capacity());
    if (!inkTilesValid(canvas) || canvas.touchedTiles.size() != canvas.inkTiles.size()) return mapped + marks;
    int64_t bytes = 0;
    for (int32_t tr = 0; tr < canvas.tileRows; ++tr) {
        const int64_t rows = std::min(kInkTileSide, canvas.height - tr * kInkTileSide);
        bytes += rows * (rowPagesUnderTiles(canvas, tr, 3 * sizeof(float)) + rowPagesUnderTiles(canvas, tr, sizeof(float)));
    }
    return std::min(bytes, mapped) + marks;
}

bool resizeCanvas(Canvas& canvas, int32_t w, int32_t h) {
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    const size_t pixels = size_t(w) * size_t(h);
    const bool sameSize = w == canvas.width && h == canvas.height && canvas.rgb.size() == pixels * 3 &&
                          canvas.coverage.size() == pixels;
    if (sameSize) {
        noteTouchedTiles(canvas);
        // Same size: whiten only the painted box (clamped to the canvas), and
        // within it only the painted tiles when the canvas has its tile grid.
        const int32_t x0 = std::max(canvas.inkMinX, 0), y0 = std::max(canvas.inkMinY, 0);
        const int32_t x1 = std::min(canvas.inkMaxX, w - 1), y1 = std::min(canvas.inkMaxY, h - 1);
        if (x1 >= x0 && y1 >= y0) {
            if (inkTilesValid(canvas)) {
                for (int32_t tr = y0 >> kInkTileShift; tr <= y1 >> kInkTileShift; ++tr)
                    whitenTileRow(canvas, tr, x0, x1, std::max(tr << kInkTileShift, y0),
                                  std::min(((tr + 1) << kInkTileShift) - 1, y1));
            } else {
                for (int32_t r = y0; r <= y1; ++r) {
                    fillWhite(canvas.rgb.data() + (size_t(r) * size_t(w) + size_t(x0)) * 3, size_t(x1 - x0 + 1) * 3);
                }
            }
        }
        // Coverage left by a shape never blended goes too, so a reused canvas
        // starts as a new one does.
        const int32_t cx0 = std::max(canvas.covMinX, 0), cy0 = std::max(canvas.covMinY, 0);
        const int32_t cx1 = std::min(canvas.covMaxX, w - 1), cy1 = std::min(canvas.covMaxY, h - 1);
        for (int32_t r = cy0; r <= cy1 && cx1 >= cx0; ++r) {
            float* c = canvas.coverage.data() + size_t(r) * size_t(w) + size_t(cx0);
            std::fill(c, c + size_t(cx1 - cx0 + 1), 0.0f);
        }
    } else {
        canvas.width = w;
        canvas.height = h;
        canvas.rgb.assign(pixels * 3, 1.0f);
        canvas.coverage.assign(pixels, 0.0f);
    }
    canvas.tileColumns = (w + kInkTileSide - 1) >> kInkTileShift;
    canvas.tileRows = (h + kInkTileSide - 1) >> kInkTileShift;
    canvas.inkTiles.assign(size_t(canvas.tileColumns) * size_t(canvas.tileRows), 0);
    if (!sameSize || canvas.touchedTiles.size() != canvas.inkTiles.size())
        canvas.touchedTiles.assign(canvas.inkTiles.size(), 0);
    canvas.covMinX = w;
    canvas.covMinY = h;
    canvas.covMaxX = -1;
    canvas.covMaxY = -1;
    canvas.inkMinX = w;
    canvas.inkMinY = h;
    canvas.inkMaxX = -1;
    canvas.inkMaxY = -1;
    return !sameSize;
}

void resizeCanvasForDrawing(Canvas& canvas, int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1) {
    // Same size (the pages drawn before are kept) or nothing mapped: done.
    if (!resizeCanvas(canvas, w, h) || canvas.rgb.empty() || canvas.coverage.empty()) return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width - 1);
    y1 = std::min(y1, canvas.height - 1);
    if (x1 < x0 || y1 < y0) return;
    const size_t columns = size_t(x1 - x0 + 1);
    for (int32_t r = y0 >> kInkTileShift; r <= y1 >> kInkTileShift; ++r)
        for (int32_t t = x0 >> kInkTileShift; t <= x1 >> kInkTileShift; ++t)
            canvas.touchedTiles[size_t(r) * size_t(canvas.tileColumns) + size_t(t)] = 1;
    for (int32_t y = y0; y <= y1; ++y) {
        const size_t at = size_t(y) * size_t(canvas.width) + size_t(x0);
        populateForWriting(canvas.rgb.data() + at * 3, columns * 3 * sizeof(float));
        populateForWriting(canvas.coverage.data() + at, columns * sizeof(float));
    }
}

namespace {

inline void growCoverageBox(Canvas& canvas, int32_t x, int32_t y) {
    if (x < canvas.covMinX) canvas.covMinX = x;
    if (y < canvas.covMinY) canvas.covMinY = y;
    if (x > canvas.covMaxX) canvas.covMaxX = x;
    if (y > canvas.covMaxY) canvas.covMaxY = y;
}

inline void addCoverage(Canvas& canvas, int32_t x, int32_t y, double c) {
    float& cell = canvas.coverage[size_t(y) * size_t(canvas.width) + size_t(x)];
    const float v = float(std::min(c, 1.0));
    if (v > cell) cell = v;
    growCoverageBox(canvas, x, y);
}

// Squared distances that settle a pixel's coverage reach - sqrt(d2) without
// the square root: beyond `none` the coverage is not positive, at or
// within `full` it lies so near 1 or above that it rounds to a full 1.0f. Both
// keep a relative margin of 1e-9 over the rounding of the squares, so the
// pixels between them, computed in full, are the only ones whose result could
// depend on the last bits of the square root.
struct DiscDistances {
    double none;
    double full;  // negative when reach < 1: no pixel is full by distance alone
};

inline DiscDistances discDistances(double reach) {
    const double inner = reach - 1.0;
    return {reach * reach * (1.0 + 1e-9), inner > 0.0 ? inner * inner * (1.0 - 1e-9) : -1.0};
}

// The coverage reach - sqrt(d2) of one pixel, as addCoverage adds it.
inline void addDiscCoverage(Canvas& canvas, int32_t x, int32_t y, double reach, double d2,
                            const DiscDistances& limits) {
    if (d2 > limits.none) return;
    if (d2 <= limits.full) {
        canvas.coverage[size_t(y) * size_t(canvas.width) + size_t(x)] = 1.0f;
        growCoverageBox(canvas, x, y);
        return;
    }
    const double cov = reach - std::sqrt(d2);
    if (cov > 0.0) addCoverage(canvas, x, y, cov);
}

// Cuts a segment to the square of +-kPixelLimit along its own
// direction. Clamping each end alone would turn the segment: a line from
// inside the box to a point far beyond the limits would lose its slope, and
// one passing far beyond a corner would come back as a diagonal across the
// picture. False when the segment misses the square, which lies far beyond
// any canvas. The work runs on halved coordinates (exact), so the differences
// of ends near the largest doubles do not overflow; a cut end is set exactly
// on the side that cut it and its other coordinate is measured from the
// nearer original end.
bool clipSegmentToPixelLimit(double& x0, double& y0, double& x1, double& y1) {
    const bool inside = std::fabs(x0) <= kPixelLimit && std::fabs(y0) <= kPixelLimit &&
                        std::fabs(x1) <= kPixelLimit && std::fabs(y1) <= kPixelLimit;
    if (inside) return true;
    const double limit = kPixelLimit * 0.5;
    const double ax = x0 * 0.5, ay = y0 * 0.5, bx = x1 * 0.5, by = y1 * 0.5;
    const double dx = bx - ax, dy = by - ay;
    double t0 = 0.0, t1 = 1.0;
    int side0 = -1, side1 = -1;  // 0 left, 1 right, 2 top, 3 bottom; -1 not cut
    // Keeps the part of [t0, t1] where p * t <= q.
    auto keep = [&](double p, double q, int side) {
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1) return false;
            if (r > t0) {
                t0 = r;
                side0 = side;
            }
        } else {
            if (r < t0) return false;
            if (r < t1) {
                t1 = r;
                side1 = side;
            }
        }
        return true;
    };
    if (!keep(-dx, ax + limit, 0) || !keep(dx, limit - ax, 1) || !keep(-dy, ay + limit, 2) ||
        !keep(dy, limit - ay, 3))
        return false;
    auto onSide = [&](int side, double& x, double& y) {
        if (side == 0) x = -limit;
        if (side == 1) x = limit;
        if (side == 2) y = -limit;
        if (side == 3) y = limit;
        x = std::clamp(x, -limit, limit);
        y = std::clamp(y, -limit, limit);
    };
    double cx0 = ax, cy0 = ay, cx1 = bx, cy1 = by;
    if (side0 >= 0) {
        cx0 = ax + t0 * dx;
        cy0 = ay + t0 * dy;
        onSide(side0, cx0, cy0);
    }
    if (side1 >= 0) {
        cx1 = bx - (1.0 - t1) * dx;
        cy1 = by - (1.0 - t1) * dy;
        onSide(side1, cx1, cy1);
    }
    x0 = 2.0 * cx0;
    y0 = 2.0 * cy0;
    x1 = 2.0 * cx1;
    y1 = 2.0 * cy1;
    return true;
}

}  // namespace

void drawThickLine(Canvas& canvas, double x0, double y0, double x1, double y1, double width) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
        !std::isfinite(width) || canvas.width <= 0 || canvas.height <= 0)
        return;
    if (!clipSegmentToPixelLimit(x0, y0, x1, y1)) return;
    const double half = width / 2.0;
    const double rowLo = std::max(std::floor(std::min(y0, y1) - half - 1.0), 0.0);
    const double rowHi = std::min(std::ceil(std::max(y0, y1) + half + 1.0), double(canvas.height - 1));
    const double colLo = std::max(std::floor(std::min(x0, x1) - half - 1.0), 0.0);
    const double colHi = std::min(std::ceil(std::max(x0, x1) + half + 1.0), double(canvas.width - 1));
    if (rowHi < rowLo || colHi < colLo) return;
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    // Pixels farther than half + 0.5 from the segment's own line get no
    // coverage, so each row visits only the columns near that line (plus a
    // pixel of slack); long slanted segments then cost their length, not
    // their bounding box.
    const double reach = half + 0.5;
    const bool rowSpans = dy != 0.0;
    const double spanHalf = rowSpans ? reach * std::sqrt(len2) / std::fabs(dy) : 0.0;
    const DiscDistances limits = discDistances(reach);
    for (int32_t r = int32_t(rowLo); r <= int32_t(rowHi); ++r) {
        const double py = r + 0.5;
        double first = colLo, last = colHi;
        if (rowSpans) {
            const double xc = x0 + (py - y0) * dx / dy;
            first = std::max(first, std::floor(xc - spanHalf - 0.5) - 1.0);
            last = std::min(last, std::ceil(xc + spanHalf - 0.5) + 1.0);
            if (last < first) continue;
        }
        float* row = canvas.coverage.data() + size_t(r) * size_t(canvas.width);
        for (int32_t c = int32_t(first); c <= int32_t(last); ++c) {
            // A fully covered pixel keeps its coverage whatever this segment
            // adds; only the coverage box must still hold it.
            if (row[c] >= 1.0f) {
                growCoverageBox(canvas, c, r);
                continue;
            }
            const double px = c + 0.5;
            double t = 0.0;
            if (len2 > 0.0) {
                t = ((px - x0) * dx + (py - y0) * dy) / len2;
                t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
            }
            const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
            addDiscCoverage(canvas, c, r, reach, ex * ex + ey * ey, limits);
        }
    }
}

void drawDisc(Canvas& canvas, double cx, double cy, double radius) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || canvas.width <= 0 ||
        canvas.height <= 0)
        return;
    cx = clampPixel(cx);
    cy = clampPixel(cy);
    const double rowLo = std::max(std::floor(cy - radius - 1.0), 0.0);
    const double rowHi = std::min(std::ceil(cy + radius + 1.0), double(canvas.height - 1));
    const double colLo = std::max(std::floor(cx - radius - 1.0), 0.0);
    const double colHi = std::min(std::ceil(cx + radius + 1.0), double(canvas.width - 1));
    if (rowHi < rowLo || colHi < colLo) return;
    const double reach = radius + 0.5;
    const DiscDistances limits = discDistances(reach);
    for (int32_t r = int32_t(rowLo); r <= int32_t(rowHi); ++r) {
        const double ey = r + 0.5 - cy;
        for (int32_t c = int32_t(colLo); c <= int32_t(colHi); ++c) {
            const double ex = c + 0.5 - cx;
            addDiscCoverage(canvas, c, r, reach, ex * ex + ey * ey, limits);
        }
    }
}

PaintedSpan blendCoverageRow(Canvas& canvas, ColorRgb color, int32_t row, int32_t first, int32_t last,
                             int32_t clipMinX, int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY, float alpha) {
    float* cov = canvas.coverage.data() + size_t(row) * size_t(canvas.width);
    // Pixels outside the clip box only lose their coverage; the others are
    // painted. The clip's columns are cut once for the row.
    const bool rowIn = row >= clipMinY && row <= clipMaxY;
    const int32_t b0 = rowIn ? std::max(first, clipMinX) : last + 1;
    const int32_t b1 = rowIn ? std::min(last, clipMaxX) : last;
    auto clear = [cov](int32_t c0, int32_t c1) {
        for (int32_t c = c0; c <= c1; ++c) cov[c] = cov[c] > 0.0f ? 0.0f : cov[c];
    };
    PaintedSpan painted;
    if (b0 > b1) {
        clear(first, last);
        return painted;
    }
    clear(first, b0 - 1);
    clear(b1 + 1, last);
    float* px = canvas.rgb.data() + size_t(row) * size_t(canvas.width) * 3;
    RowPaint run;
    for (int32_t c = b0; c <= b1; ++c) {
        const float a = cov[c];
        if (!(a > 0.0f)) continue;
        paintInRow(canvas, px, c, row, a, color, alpha, run);
        cov[c] = 0.0f;
    }
    if (run.last >= 0) {
        painted.first = run.first;
        painted.last = run.last;
    }
    return painted;
}

void blendCoverage(Canvas& canvas, ColorRgb color, int32_t clipMinX, int32_t clipMinY, int32_t clipMaxX,
                   int32_t clipMaxY, float alpha) {
    if (canvas.covMaxX < 0 || canvas.covMaxY < 0) return;
    const int32_t x0 = std::max(canvas.covMinX, 0), y0 = std::max(canvas.covMinY, 0);
    const int32_t x1 = std::min(canvas.covMaxX, canvas.width - 1), y1 = std::min(canvas.covMaxY, canvas.height - 1);
    for (int32_t r = y0; r <= y1 && x0 <= x1; ++r) {
        const PaintedSpan painted =
            blendCoverageRow(canvas, color, r, x0, x1, clipMinX, clipMinY, clipMaxX, clipMaxY, alpha);
        if (painted.first > painted.last) continue;
        growInk(canvas, painted.first, r);
        growInk(canvas, painted.last, r);
    }
    canvas.covMinX = canvas.width;
    canvas.covMinY = canvas.height;
    canvas.covMaxX = -1;
    canvas.covMaxY = -1;
}

void setPixel(Canvas& canvas, int64_t x, int64_t y, ColorRgb color) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    float* p = canvas.rgb.data() + (size_t(y) * size_t(canvas.width) + size_t(x)) * 3;
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    growInk(canvas, int32_t(x), int32_t(y));
}

ColorRgb pixelAt(const Canvas& canvas, int32_t x, int32_t y) {
    const float* p = canvas.rgb.data() + (size_t(y) * size_t(canvas.width) + size_t(x)) * 3;
    return {p[0], p[1], p[2]};
}

ColorRgb colorByName(const char* name) {
    struct Entry {
        const char* name;
        double r, g, b;
    };
    static const Entry table[] = {
        {"g", 0.0, 0.5, 0.0},
        {"green", 0.0, 128.0 / 255.0, 0.0},
        {"b", 0.0, 0.0, 1.0},
        {"blue", 0.0, 0.0, 1.0},
        {"r", 1.0, 0.0, 0.0},
        {"red", 1.0, 0.0, 0.0},
        {"y", 0.75, 0.75, 0.0},
        {"yellow", 1.0, 1.0, 0.0},
        {"violet", 238.0 / 255.0, 130.0 / 255.0, 238.0 / 255.0},
        {"orange", 1.0, 165.0 / 255.0, 0.0},
        {"grey", 128.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0},
        {"gray", 128.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0},
        {"brown", 165.0 / 255.0, 42.0 / 255.0, 42.0 / 255.0},
        {"k", 0.0, 0.0, 0.0},
        {"black", 0.0, 0.0, 0.0},
        {"white", 1.0, 1.0, 1.0},
        {"w", 1.0, 1.0, 1.0},  // the one-letter name of white
        {"C0", 31.0 / 255.0, 119.0 / 255.0, 180.0 / 255.0},
    };
    if (name != nullptr) {
        for (const Entry& e : table)
            if (std::strcmp(name, e.name) == 0) return {float(e.r), float(e.g), float(e.b)};
    }
    return {0.0f, 0.0f, 0.0f};
}

namespace {

// The colour map's 256 steps, each computed as colorMap once computed it per
// pixel: black, violet, red, yellow over q = step / 255.
struct ColorMapTable {
    ColorRgb steps[256];
    ColorMapTable() {
        for (int k = 0; k < 256; ++k) {
            const double q = double(k) / 255.0;
            steps[k] = {float(std::sqrt(q)), float(q * q * q), float(std::max(0.0, std::sin(2.0 * kPi * q)))};
        }
    }
};

}  // namespace

ColorRgb colorMap(double v) {
    static const ColorMapTable table;
    if (std::isnan(v)) return {1.0f, 1.0f, 1.0f};
    v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    // v * 255 + 0.5 lies in [0.5, 255.5]: truncating it is its floor, without
    // the floor call.
    return table.steps[int(v * 255.0 + 0.5)];
}

}  // namespace qv
