// The float RGB working image with its coverage layer, the drawing primitives
// and the colours.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/containers.h"

namespace qv {

// Pixels per point at 300 dpi.
constexpr double kPxPerPt = 300.0 / 72.0;

struct ColorRgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// One float layer of a canvas, used as a float array. Its pages come straight
// from the system and take memory only once read or written: the wide margin
// round a figure, which only the texts that stick out of the figure reach,
// and the coverage of rows no shape crosses cost nothing. assign(n, 1.0f) and
// assign(n, 0.0f) give such a layer; other values are written out.
struct CanvasLayer {
    using value_type = float;
    using iterator = float*;
    using const_iterator = const float*;

    float* values = nullptr;
    size_t count = 0;
    size_t mappedBytes = 0;  // what the layer's pages span

    CanvasLayer() = default;
    CanvasLayer(const CanvasLayer& other);
    CanvasLayer(CanvasLayer&& other) noexcept;
    CanvasLayer& operator=(const CanvasLayer& other);
    CanvasLayer& operator=(CanvasLayer&& other) noexcept;
    ~CanvasLayer();

    // n values, each value (throws std::bad_alloc, as a vector would, when
    // the system gives no memory).
    void assign(size_t n, float value);
    void clear();
    float* data() { return values; }
    const float* data() const { return values; }
    size_t size() const { return count; }
    size_t capacity() const { return count; }
    bool empty() const { return count == 0; }
    float& operator[](size_t i) { return values[i]; }
    const float& operator[](size_t i) const { return values[i]; }
    float* begin() { return values; }
    float* end() { return values + count; }
    const float* begin() const { return values; }
    const float* end() const { return values + count; }
};
bool operator==(const CanvasLayer& a, const CanvasLayer& b);

// One straight piece of a line, in canvas pixels.
struct StrokeSegment {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// Working memory of the line stroke (plot/stroke.cpp): its threads' buffers
// and the lists of segments by blocks of columns.
struct StrokeScratch;
struct StrokeScratchFree {
    void operator()(StrokeScratch* scratch) const;
};
// Where a canvas keeps it: moved with the canvas; a copy of a canvas starts
// without (the scratch holds nothing a drawing reads before writing it).
struct StrokeScratchSlot {
    std::unique_ptr<StrokeScratch, StrokeScratchFree> held;
    StrokeScratchSlot() = default;
    StrokeScratchSlot(const StrokeScratchSlot&) {}
    StrokeScratchSlot& operator=(const StrokeScratchSlot&) { return *this; }
    StrokeScratchSlot(StrokeScratchSlot&&) noexcept = default;
    StrokeScratchSlot& operator=(StrokeScratchSlot&&) noexcept = default;
};

struct Canvas {
    int32_t width = 0;
    int32_t height = 0;
    CanvasLayer rgb;       // width * height * 3, row after row, R G B; white is 1.0
    CanvasLayer coverage;  // width * height, the shape being built; 0 between shapes
    int32_t covMinX = 0, covMinY = 0, covMaxX = -1, covMaxY = -1;  // empty when covMaxX < 0
    int32_t inkMinX = 0, inkMinY = 0, inkMaxX = -1, inkMaxY = -1;  // box of painted pixels
    // The tiles of kInkTileSide x kInkTileSide pixels that may hold painted
    // pixels (1), tileColumns x tileRows, row after row, as resizeCanvas sets
    // them up: whitening and trimming skip the tiles not marked. Every routine
    // that changes a pixel of rgb marks its tile (growInk, markInkBox,
    // fadePixelToWhite do). A canvas whose grid does not fit its size (one
    // built by hand) is whitened and trimmed by its ink box alone.
    ByteArray inkTiles;
    int32_t tileColumns = 0, tileRows = 0;
    // The tiles, on the same grid, whose pages the layers may hold since they
    // were mapped: painted by an earlier figure (the ink tiles are added at
    // each whitening) or made present under a figure's box. What
    // canvasHeldBytes counts; empty (with the layers mapped) counts them whole.
    ByteArray touchedTiles;
    // The line segments of the series being stroked (at most a group's
    // worth), the stroke's working memory, made at first use, and the cells
    // of a text drawn through a buffer (at most kTextScratchCells). Kept with
    // the canvas so that the next figure drawn on it fills memory already
    // mapped instead of faulting in fresh pages for every series and text;
    // like the per-figure buffers they replace, canvasHeldBytes does not
    // count them.
    std::vector<StrokeSegment> segmentScratch;
    StrokeScratchSlot strokeScratch;
    std::vector<float> textScratch;
};

// Most cells of a text buffer kept with a canvas (4 MB); a larger buffer is
// made for its text alone.
constexpr size_t kTextScratchCells = size_t(1) << 20;

constexpr int32_t kInkTileShift = 5;
constexpr int32_t kInkTileSide = 1 << kInkTileShift;

// True when the canvas's tile grid covers exactly its pixels.
inline bool inkTilesValid(const Canvas& canvas) {
    return canvas.width > 0 && canvas.height > 0 &&
           canvas.tileColumns == (canvas.width + kInkTileSide - 1) >> kInkTileShift &&
           canvas.tileRows == (canvas.height + kInkTileSide - 1) >> kInkTileShift &&
           canvas.inkTiles.size() == size_t(canvas.tileColumns) * size_t(canvas.tileRows);
}

// The ink tile marks of pixel row `row` (a row on the canvas), one a tile
// column; null when the canvas has no tile grid.
inline const uint8_t* inkTileRowOf(const Canvas& canvas, int64_t row) {
    if (!inkTilesValid(canvas)) return nullptr;
    return canvas.inkTiles.data() + size_t(row >> kInkTileShift) * size_t(canvas.tileColumns);
}

// Adds the painted tiles to the touched ones, before the painted ones are
// whitened (nothing when the lists do not match).
void noteTouchedTiles(Canvas& canvas);
// Estimated bytes of memory the canvas holds: the pages of both layers under
// its touched and painted tiles (each tile row counted as its first pixel row
// times its rows), at most the layers' mapped size, plus the tile marks. The
// layers' other pages were never written and cost nothing.
int64_t canvasHeldBytes(const Canvas& canvas);

// Clip bounds that clip nothing.
constexpr int32_t kNoClipMin = -1;
constexpr int32_t kNoClipMax = 1073741824;

// Pixel coordinates are clamped in double to [-2^30, 2^30] before any
// conversion to an integer, so no conversion overflows; callers skip
// non-finite values first.
constexpr double kPixelLimit = 1073741824.0;
inline double clampPixel(double v) {
    return v < -kPixelLimit ? -kPixelLimit : (v > kPixelLimit ? kPixelLimit : v);
}
// floor / ceil / trunc of a finite pixel coordinate, clamped, as an int64.
int64_t pixelFloor(double v);
int64_t pixelCeil(double v);
int64_t pixelTrunc(double v);

// Sets n floats to white (1.0).
void fillWhite(float* p, size_t n);
// fillWhite that leaves blocks of 16 floats that are white already
// unwritten: a page of the white layer that was only read then stays shared
// instead of being copied, and flushed from every processor running the
// program's threads, to be written with the values it holds.
void whitenFloats(float* p, size_t n);

// A white canvas of w x h with no coverage. Same size: only the painted tiles
// within the ink box are whitened (the ink box alone without a tile grid) and
// the coverage box is cleared; otherwise both layers are refilled. The
// coverage box, the ink box and the tile marks are reset. True when the
// layers were mapped anew.
bool resizeCanvas(Canvas& canvas, int32_t w, int32_t h);

// resizeCanvas for a drawing that paints most of the pixel box x0..x1, y0..y1
// (inclusive; clamped to the canvas): when the layers are mapped anew, the
// pages of both layers under that box are made present and writable at once
// (populateForWriting), one system call a row instead of a fault or two a
// page. Pixels and their values are those of resizeCanvas.
void resizeCanvasForDrawing(Canvas& canvas, int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1);
// Coverage of a segment with round caps of the given full width. A segment
// reaching beyond +-2^30 px is first cut to that square along its own
// direction, so the part on the canvas keeps its true place.
void drawThickLine(Canvas& canvas, double x0, double y0, double x1, double y1, double width);
// Coverage of a filled disc.
void drawDisc(Canvas& canvas, double cx, double cy, double radius);
// Paints the accumulated coverage in one colour within the clip box (bounds
// inclusive; kNoClipMin/kNoClipMax for none) and clears the coverage. alpha
// scales the coverage (for translucent items); 1.0 is the plain blend.
void blendCoverage(Canvas& canvas, ColorRgb color, int32_t clipMinX, int32_t clipMinY, int32_t clipMaxX,
                   int32_t clipMaxY, float alpha = 1.0f);
// The columns of one row that a blend painted (first > last: none).
struct PaintedSpan {
    int32_t first = 0, last = -1;
};
// Moves one pixel (R G B) toward the colour by its coverage (taken up to 1,
// scaled by alpha): the arithmetic of every coverage blend.
inline void paintCoverage(float* p, float coverage, ColorRgb color, float alpha) {
    const float k = std::min(coverage, 1.0f) * alpha;
    p[0] = p[0] + k * (color.r - p[0]);
    p[1] = p[1] + k * (color.g - p[1]);
    p[2] = p[2] + k * (color.b - p[2]);
}
// blendCoverage on the pixels first..last of one row (all on the canvas):
// paints and clears their coverage as blendCoverage does and marks the tiles
// of the painted pixels, but leaves the coverage box and the ink box alone:
// the caller grows the ink box by the span returned.
PaintedSpan blendCoverageRow(Canvas& canvas, ColorRgb color, int32_t row, int32_t first, int32_t last,
                             int32_t clipMinX, int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY,
                             float alpha = 1.0f);
// Blends without a clip box.
inline void blendCoverage(Canvas& canvas, ColorRgb color) {
    blendCoverage(canvas, color, kNoClipMin, kNoClipMin, kNoClipMax, kNoClipMax);
}

// Marks the tile of one pixel on the canvas as painted (nothing without a grid).
inline void markInkTile(Canvas& canvas, int32_t x, int32_t y) {
    const size_t tile = size_t(y >> kInkTileShift) * size_t(canvas.tileColumns) + size_t(x >> kInkTileShift);
    if (tile < canvas.inkTiles.size()) canvas.inkTiles[tile] = 1;
}
// The pixels one row of a blend has painted, left to right: the first and
// last column (-1: none yet) and the tile marked last, so that each tile is
// marked at its first painted pixel.
struct RowPaint {
    int32_t first = -1, last = -1, markedTile = -1;
};
// Paints pixel c of row r as paintCoverage does (rowPixels: the row's
// pixels), records it in the row's run and marks its tile; the ink box is
// left to the caller.
inline void paintInRow(Canvas& canvas, float* rowPixels, int32_t c, int32_t r, float coverage, ColorRgb color,
                       float alpha, RowPaint& run) {
    paintCoverage(rowPixels + size_t(c) * 3, coverage, color, alpha);
    if (run.first < 0) run.first = c;
    run.last = c;
    if ((c >> kInkTileShift) != run.markedTile) {
        run.markedTile = c >> kInkTileShift;
        markInkTile(canvas, c, r);
    }
}
// Marks every tile meeting the pixel box x0..x1, y0..y1 (inclusive, on the
// canvas) as painted; the ink box is left alone.
void markInkTiles(Canvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Grows the ink box by one pixel (which must lie on the canvas) and marks its tile.
inline void growInk(Canvas& canvas, int32_t x, int32_t y) {
    if (x < canvas.inkMinX) canvas.inkMinX = x;
    if (y < canvas.inkMinY) canvas.inkMinY = y;
    if (x > canvas.inkMaxX) canvas.inkMaxX = x;
    if (y > canvas.inkMaxY) canvas.inkMaxY = y;
    markInkTile(canvas, x, y);
}
// Grows the ink box by the pixel box x0..x1, y0..y1 (inclusive, on the
// canvas) and marks its tiles: for a routine that writes pixels anywhere in it.
inline void markInkBox(Canvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    growInk(canvas, x0, y0);
    growInk(canvas, x1, y1);
    markInkTiles(canvas, x0, y0, x1, y1);
}
// Moves a pixel on the canvas toward white by the fraction k (each channel
// p + (1 - p) k) and marks its tile. The ink box stays: for a finite k a
// white pixel stays white, so nothing new is painted outside it.
inline void fadePixelToWhite(Canvas& canvas, int32_t x, int32_t y, float k) {
    float* p = canvas.rgb.data() + (size_t(y) * size_t(canvas.width) + size_t(x)) * 3;
    for (int ch = 0; ch < 3; ++ch) p[ch] = p[ch] + (1.0f - p[ch]) * k;
    markInkTile(canvas, x, y);
}
// Sets one pixel (not blended) when it lies on the canvas; grows the ink box.
void setPixel(Canvas& canvas, int64_t x, int64_t y, ColorRgb color);
// The colour of a pixel on the canvas.
ColorRgb pixelAt(const Canvas& canvas, int32_t x, int32_t y);

// Colour of a name, exact and case-sensitive; unknown or null names are black.
// "w" is white too.
ColorRgb colorByName(const char* name);
inline ColorRgb colorByName(const String& name) { return colorByName(name.c_str()); }
// The colour map of heat images and colour bars: black, violet, red, yellow;
// NaN gives white.
ColorRgb colorMap(double v);

}  // namespace qv
