// Line series stroked column by column (see stroke.h).
//
// The coverage drawThickLine leaves on a pixel is the largest of what each
// segment gives it: 1 where the computed squared distance d2 lies within the
// full threshold, else reach - sqrt(d2) when positive. Columns are swept in
// blocks; in each column every segment near it gives two row ranges from the
// geometry of its capsule (the points within a radius of the segment):
//  - rows within reach plus a margin: no other row can get coverage;
//  - rows within the full radius less a margin: each of them gets 1.
// The margin (at least 1e-6 px, growing with the coordinates) is far above
// the rounding of either computation, so the union of the full ranges is set
// to 1 directly and only the rows of the first ranges outside that union are
// computed pixel by pixel, with drawThickLine's own arithmetic. Noisy series
// whose segments overlap by hundreds of rows then cost about their outline.
#include "plot/stroke.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <span>

#include "runtime/platform.h"

namespace qv {

namespace {

constexpr int32_t kStripeColumns = 64;     // columns of one block of work
constexpr size_t kSegmentsPerPass = 1u << 24;  // keeps the segment indices and the work lists bounded
constexpr int32_t kBlendColumns = 16;      // columns blended through one coverage box
constexpr int32_t kTileRowShift = 4;       // a block's written cells are marked in pieces of 16 rows
constexpr int32_t kTileColumnShift = 4;    // by 16 columns
static_assert((kStripeColumns >> kTileColumnShift) <= 8);  // one byte of marks a row of pieces
constexpr int32_t kPrefetchRows = 4;       // rows of the picture asked for ahead of the blend
// A block blended on its own marks only ink tiles no other block touches.
static_assert(kStripeColumns % kInkTileSide == 0);

// What every segment of one stroke shares: drawThickLine's reach and
// thresholds for the given width.
struct StrokeWidth {
    double reach = 0.0;  // half the width + 0.5
    double none = 0.0;   // d2 beyond this: no coverage
    double full = 0.0;   // d2 within this: full (negative: no pixel full by distance alone)
};

// The reach and thresholds of a width; false when no pixel can get coverage
// (a width that is not finite, or a reach that is not positive).
bool strokeWidthOf(double width, StrokeWidth& shape) {
    if (!std::isfinite(width)) return false;
    shape.reach = width / 2.0 + 0.5;
    if (!(shape.reach > 0.0)) return false;
    const double inner = shape.reach - 1.0;
    shape.none = shape.reach * shape.reach * (1.0 + 1e-9);
    shape.full = inner > 0.0 ? inner * inner * (1.0 - 1e-9) : -1.0;
    return true;
}

// A segment with the differences drawThickLine works with.
struct SegmentGeometry {
    double x0, y0, x1, y1, dx, dy, len2;
};

inline SegmentGeometry geometryOf(const StrokeSegment& s) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    return {s.x0, s.y0, s.x1, s.y1, dx, dy, dx * dx + dy * dy};
}

// The safety margin of a segment, in pixels of distance: the rounding of the
// distances (drawThickLine's and the capsule cuts here) grows with the size
// of the coordinates and of the radius.
inline double marginOf(const SegmentGeometry& g, double reach) {
    const double size = std::max(std::max(std::fabs(g.x0), std::fabs(g.y0)), std::max(std::fabs(g.x1), std::fabs(g.y1)));
    return 1e-6 + 1e-7 * reach + 1e-13 * size;
}

// ceil and floor of v clamped to [lo, hi] (small integers), without the
// library calls.
inline int32_t ceilWithin(double v, double lo, double hi) {
    v = v < lo ? lo : (v > hi ? hi : v);
    const int32_t t = int32_t(v);  // toward zero
    return t + (double(t) < v ? 1 : 0);
}
inline int32_t floorWithin(double v, double lo, double hi) {
    v = v < lo ? lo : (v > hi ? hi : v);
    const int32_t t = int32_t(v);
    return t - (double(t) > v ? 1 : 0);
}

// The rows whose centres lie in [lo, hi], within 0..height-1 (empty, first
// > last, when the range is empty or not a number).
inline void rowsWithin(double lo, double hi, int32_t height, int32_t& first, int32_t& last) {
    if (!(lo <= hi)) {
        first = 0;
        last = -1;
        return;
    }
    first = std::max(ceilWithin(lo - 0.5, -1.0, double(height)), 0);
    last = std::min(floorWithin(hi - 0.5, -1.0, double(height)), height - 1);
}

// The columns whose centres may lie within rho of the segment, within the
// canvas; false when none.
inline bool columnsOf(const SegmentGeometry& g, double rho, int32_t width, int32_t& first, int32_t& last) {
    const double lo = std::min(g.x0, g.x1) - rho, hi = std::max(g.x0, g.x1) + rho;
    first = std::max(ceilWithin(lo - 0.5, -1.0, double(width)), 0);
    last = std::min(floorWithin(hi - 0.5, -1.0, double(width)), width - 1);
    return first <= last;
}

// The segment's pixels that fit on the canvas without drawThickLine's cut
// to the pixel limit; the others go to drawThickLine itself.
inline bool withinPixelLimit(const StrokeSegment& s) {
    return std::fabs(s.x0) <= kPixelLimit && std::fabs(s.y0) <= kPixelLimit && std::fabs(s.x1) <= kPixelLimit &&
           std::fabs(s.y1) <= kPixelLimit;
}

// A segment while the sweep crosses its columns, with what its row ranges in
// a column take. On the column centre line x = px (ax = px - x0):
//  - the segment's own line passes y0 + ax * slope, and the band of points
//    within rho of that line reaches rho * bandPerRho above and below it
//    (a steep segment, whose slope is not finite, instead has its band
//    over the whole column when |ax| <= rho * steepPerRho);
//  - the points projecting onto the segment lie in y0 - ax * cross plus
//    [spanLo, spanHi] (a flat segment, whose cross is not finite, instead
//    has them over the whole column when 0 <= ax * dx <= len2).
// Rows that may get coverage: first, quickly, the band for the reach with
// margin within the box of the segment grown by that radius; then the cut of
// the capsule of that radius. Rows surely full: the cut of the capsule of the
// full radius less margin. A capsule's cut is the hull of the cuts of its body
// (the band within the projection) and of the discs round its two ends.
struct ActiveSegment {
    SegmentGeometry g;
    double rhoAny = 0.0, rhoFull = 0.0;  // rhoFull <= 0: no row surely full
    double yLo = 0.0, yHi = 0.0;          // the box rows for rhoAny
    double slope = 0.0, bandPerRho = 0.0, steepPerRho = 0.0;
    double cross = 0.0, spanLo = 0.0, spanHi = 0.0;
    bool point = false, steep = false, flat = false;
    int32_t lastColumn = 0;
    int32_t pFirst = 0, pLast = -1;  // this column's rows that may get coverage
};

// What the sweep reads of every active segment in every column: its last
// column and the rows of its box for rhoAny (first > last: none).
struct ActiveBox {
    int32_t lastColumn, first, last;
};

ActiveSegment activate(const StrokeSegment& s, double reach, int32_t lastColumn) {
    ActiveSegment a;
    a.g = geometryOf(s);
    const SegmentGeometry& g = a.g;
    const double margin = marginOf(g, reach);
    const double inner = reach - 1.0;
    a.rhoAny = reach + margin;
    // Full by distance: d2 <= inner^2 (1 - 1e-9), so any distance within inner (1 - 1e-9).
    a.rhoFull = inner > 0.0 ? inner * (1.0 - 1e-9) - margin : -1.0;
    a.yLo = std::min(g.y0, g.y1) - a.rhoAny;
    a.yHi = std::max(g.y0, g.y1) + a.rhoAny;
    a.lastColumn = lastColumn;
    a.point = !(g.len2 > 0.0);
    if (a.point) return a;
    const double length = std::sqrt(g.len2);
    a.slope = g.dy / g.dx;
    a.steep = g.dx == 0.0 || !std::isfinite(a.slope);
    if (a.steep) {
        a.steepPerRho = length / std::fabs(g.dy);
    } else {
        a.bandPerRho = length / std::fabs(g.dx);
    }
    a.cross = g.dx / g.dy;
    a.flat = g.dy == 0.0 || !std::isfinite(a.cross);
    if (!a.flat) {
        const double span = g.len2 / g.dy;
        a.spanLo = std::min(0.0, span);
        a.spanHi = std::max(0.0, span);
    }
    return a;
}

// The rows of one column that may get coverage from an active segment, into
// a.pFirst, a.pLast (empty: pFirst > pLast): a quick bound, the segment's
// band within its box.
inline void reachRows(ActiveSegment& a, double px, int32_t height) {
    const SegmentGeometry& g = a.g;
    const double ax = px - g.x0;
    a.pFirst = 0;
    a.pLast = -1;
    double lo = a.yLo, hi = a.yHi;
    if (a.point) {
        if (std::fabs(ax) > a.rhoAny) return;
    } else if (a.steep) {
        if (std::fabs(ax) > a.rhoAny * a.steepPerRho) return;
    } else {
        const double line = g.y0 + ax * a.slope, band = a.rhoAny * a.bandPerRho;
        lo = std::max(lo, line - band);
        hi = std::min(hi, line + band);
    }
    rowsWithin(lo, hi, height, a.pFirst, a.pLast);
}

// The rows of one column whose centres lie within rho of an active segment:
// the hull of the cuts of the two end discs and of the body (the capsule is
// convex, so the hull is its cut). Empty (first > last) when rho <= 0.
inline void capsuleRows(const ActiveSegment& a, double px, double rho, int32_t height, int32_t& first,
                        int32_t& last) {
    const SegmentGeometry& g = a.g;
    const double ax = px - g.x0;
    first = 0;
    last = -1;
    if (!(rho > 0.0)) return;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    const double rho2 = rho * rho;
    auto disc = [&](double cx, double cy) {
        const double dx = px - cx;
        const double q = rho2 - dx * dx;
        if (!(q >= 0.0)) return;
        const double h = std::sqrt(q);
        lo = std::min(lo, cy - h);
        hi = std::max(hi, cy + h);
    };
    disc(g.x0, g.y0);
    if (!a.point) {
        disc(g.x1, g.y1);
        double bodyLo = -std::numeric_limits<double>::infinity(), bodyHi = -bodyLo;
        bool body = true;
        if (a.steep) {
            body = std::fabs(ax) <= rho * a.steepPerRho;
        } else {
            const double line = g.y0 + ax * a.slope, band = rho * a.bandPerRho;
            bodyLo = line - band;
            bodyHi = line + band;
        }
        if (a.flat) {
            const double along = ax * g.dx;
            body = body && along >= 0.0 && along <= g.len2;
        } else {
            const double base = g.y0 - ax * a.cross;
            bodyLo = std::max(bodyLo, base + a.spanLo);
            bodyHi = std::min(bodyHi, base + a.spanHi);
        }
        if (body && bodyLo <= bodyHi) {
            lo = std::min(lo, bodyLo);
            hi = std::max(hi, bodyHi);
        }
    }
    rowsWithin(lo, hi, height, first, last);
}

struct RowRun {
    int32_t first, last;
};

// Adds rows first..last to sorted runs that neither overlap nor touch.
void addRun(std::vector<RowRun>& runs, int32_t first, int32_t last) {
    auto it = std::lower_bound(runs.begin(), runs.end(), first,
                               [](const RowRun& run, int32_t row) { return run.last + 1 < row; });
    if (it == runs.end() || it->first > last + 1) {
        runs.insert(it, {first, last});
        return;
    }
    it->first = std::min(it->first, first);
    it->last = std::max(it->last, last);
    auto next = it + 1;
    while (next != runs.end() && next->first <= it->last + 1) {
        it->last = std::max(it->last, next->last);
        ++next;
    }
    runs.erase(it + 1, next);
}

// Rows of each column of a block, as sorted runs that neither overlap nor
// touch: column k's runs are runs[start[k]] .. runs[start[k + 1] - 1].
struct BlockRuns {
    std::vector<RowRun> runs;
    uint32_t start[kStripeColumns + 1] = {};
    std::vector<RowRun> common;  // the rows in runs of every column of the block
    bool empty() const { return runs.empty(); }
};

// One series' coverage of a block of columns, as the blend takes it: for
// column k, the rows set to 1 are runs[runStart[k]] .. runs[runStart[k + 1]
// - 1], the other rows with coverage cells[cellStart[k]] ..
// cells[cellStart[k + 1] - 1].
struct CoverageCell {
    int32_t row;
    float value;
};
struct RecordedBlock {
    std::vector<RowRun> runs;
    std::vector<CoverageCell> cells;
    uint32_t runStart[kStripeColumns + 1] = {};
    uint32_t cellStart[kStripeColumns + 1] = {};
};

// What one thread keeps from block to block.
struct StrokeWorker {
    std::vector<uint32_t> byStart;  // the block's segments by first column
    std::vector<uint32_t> listed;   // the block's segments not left out
    std::vector<ActiveSegment> active;
    std::vector<ActiveBox> boxes;  // beside active, what most segments need in a column
    std::vector<uint32_t> kept;    // this column's active segments that may add coverage
    std::vector<RowRun> full;
    std::vector<RowRun> done;   // full runs and skipped rows together
    std::vector<RowRun> paint;  // full runs less the skipped rows
    // Series blended together (see blendGroupStripe): per series, its
    // recorded coverage of the block; the rows left to later series; one
    // series' full rows; scratch runs.
    std::vector<RecordedBlock> recorded;
    BlockRuns laterRuns, fullRuns;
    std::vector<RowRun> merged;
    // When the coverage is blended at once: the block's columns of coverage,
    // one column after another (column k at k * tileStride), so that a
    // column's rows lie side by side; zero but where the block's stroke wrote
    // since its last blend. Written cells lie in marked pieces of 16 rows by
    // 16 columns: bit g of dirty[b] marks rows 16 b .. 16 b + 15 of the
    // block's columns 16 g .. 16 g + 15; only dirtyFirst .. dirtyLast may be
    // marked. The ink box of the pixels painted.
    std::vector<float> tile;
    size_t tileStride = 0;
    std::vector<uint8_t> dirty;
    int32_t dirtyFirst = std::numeric_limits<int32_t>::max(), dirtyLast = -1;
    int32_t inkMinX = std::numeric_limits<int32_t>::max(), inkMinY = std::numeric_limits<int32_t>::max();
    int32_t inkMaxX = -1, inkMaxY = -1;
    int32_t boxMinX = std::numeric_limits<int32_t>::max(), boxMinY = std::numeric_limits<int32_t>::max();
    int32_t boxMaxX = -1, boxMaxY = -1;
};

// The columns a segment may reach (first > last: none or not stroked here).
struct ColumnSpan {
    int32_t first, last;
};

struct StrokeJob {
    Canvas* canvas = nullptr;
    const std::vector<ColumnSpan>* columns = nullptr;  // per segment
    StrokeRows* rows = nullptr;  // null: no record
    const StrokeSegment* segments = nullptr;
    StrokeWidth shape;
    const std::vector<uint32_t>* stripeStart = nullptr;  // per block: first index into stripeSegments
    const std::vector<uint32_t>* stripeSegments = nullptr;
    bool blend = false;  // blend each block's coverage into the picture, leaving no coverage
    ColorRgb color;
    int32_t clipMinX = 0, clipMinY = 0, clipMaxX = -1, clipMaxY = -1;
    std::atomic<int32_t> nextStripe{0};
    int32_t stripes = 0;
};

// drawThickLine's coverage of pixel (c, r) for one segment, taken as the
// larger with what the pixel holds; the same expressions in the same order,
// so the same bits. True when the pixel belongs in the coverage box.
inline bool addExactCoverage(float& cell, int32_t c, int32_t r, const SegmentGeometry& g, const StrokeWidth& w) {
    if (cell >= 1.0f) return true;
    const double px = c + 0.5;
    const double py = r + 0.5;
    double t = 0.0;
    if (g.len2 > 0.0) {
        t = ((px - g.x0) * g.dx + (py - g.y0) * g.dy) / g.len2;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    }
    const double ex = px - (g.x0 + t * g.dx), ey = py - (g.y0 + t * g.dy);
    const double d2 = ex * ex + ey * ey;
    if (d2 > w.none) return false;
    if (d2 <= w.full) {
        cell = 1.0f;
        return true;
    }
    const double cov = w.reach - std::sqrt(d2);
    if (!(cov > 0.0)) return false;
    const float v = float(std::min(cov, 1.0));
    if (v > cell) cell = v;
    return true;
}

// Marks the tile's rows first..last of column c (of the block from c0) as written.
inline void markWritten(StrokeWorker& worker, int32_t c, int32_t c0, int32_t first, int32_t last) {
    const uint8_t bit = uint8_t(1u << ((c - c0) >> kTileColumnShift));
    const int32_t b0 = first >> kTileRowShift, b1 = last >> kTileRowShift;
    for (int32_t b = b0; b <= b1; ++b) worker.dirty[size_t(b)] |= bit;
    worker.dirtyFirst = std::min(worker.dirtyFirst, b0);
    worker.dirtyLast = std::max(worker.dirtyLast, b1);
}

// Blends the tile's coverage (columns c0..c1) into the picture as
// blendCoverageRow does row by row: painted within the clip box, dropped
// outside it; marks the tiles of the painted pixels and grows the worker's
// ink box. Only the marked pieces are read, and they are left zero.
void blendTile(StrokeJob& job, StrokeWorker& worker, int32_t c0, int32_t c1) {
    Canvas& canvas = *job.canvas;
    const size_t stride = worker.tileStride;
    for (int32_t b = worker.dirtyFirst; b <= worker.dirtyLast; ++b) {
        const uint32_t marks = worker.dirty[size_t(b)];
        if (marks == 0) continue;
        worker.dirty[size_t(b)] = 0;
        const int32_t rEnd = std::min((b + 1) << kTileRowShift, canvas.height);
        for (int32_t r = b << kTileRowShift; r < rEnd; ++r) {
            float* cell = worker.tile.data() + size_t(r);
            float* px = canvas.rgb.data() + (size_t(r) * size_t(canvas.width)) * 3;
            const bool rowIn = r >= job.clipMinY && r <= job.clipMaxY;
            // Each row of the picture lies on pages of its own: ask for the
            // marked columns of a row ahead while this one is painted.
            if (r + kPrefetchRows < canvas.height) {
                const float* ahead = px + size_t(kPrefetchRows) * size_t(canvas.width) * 3;
                for (uint32_t m = marks; m != 0; m &= m - 1) {
                    const float* at = ahead + size_t(c0 + (__builtin_ctz(m) << kTileColumnShift)) * 3;
                    for (int32_t k = 0; k < (3 << kTileColumnShift); k += 16) __builtin_prefetch(at + k, 1);
                }
            }
            RowPaint run;
            for (uint32_t m = marks; m != 0; m &= m - 1) {
                const int32_t g = __builtin_ctz(m);
                const int32_t g0 = c0 + (g << kTileColumnShift);
                const int32_t g1 = std::min(g0 + (1 << kTileColumnShift) - 1, c1);
                for (int32_t c = g0; c <= g1; ++c) {
                    float& held = cell[size_t(c - c0) * stride];
                    const float a = held;
                    if (!(a > 0.0f)) continue;
                    held = 0.0f;
                    if (!rowIn || c < job.clipMinX || c > job.clipMaxX) continue;
                    paintInRow(canvas, px, c, r, a, job.color, 1.0f, run);
                }
            }
            if (run.first < 0) continue;
            worker.inkMinX = std::min(worker.inkMinX, run.first);
            worker.inkMaxX = std::max(worker.inkMaxX, run.last);
            worker.inkMinY = std::min(worker.inkMinY, r);
            worker.inkMaxY = std::max(worker.inkMaxY, r);
        }
    }
    worker.dirtyFirst = std::numeric_limits<int32_t>::max();
    worker.dirtyLast = -1;
}

// The union of two lists of sorted runs that neither overlap nor touch, as
// such a list.
void unionRuns(const RowRun* a, size_t na, const RowRun* b, size_t nb, std::vector<RowRun>& out) {
    out.clear();
    size_t i = 0, j = 0;
    while (i < na || j < nb) {
        const RowRun next = (j == nb || (i < na && a[i].first <= b[j].first)) ? a[i++] : b[j++];
        if (!out.empty() && next.first <= out.back().last + 1) {
            out.back().last = std::max(out.back().last, next.last);
        } else {
            out.push_back(next);
        }
    }
}

// The rows in both a and b (sorted runs, apart), as such runs.
void intersectRuns(const std::vector<RowRun>& a, const RowRun* b, size_t nb, std::vector<RowRun>& out) {
    out.clear();
    size_t i = 0, j = 0;
    while (i < a.size() && j < nb) {
        const int32_t first = std::max(a[i].first, b[j].first), last = std::min(a[i].last, b[j].last);
        if (first <= last) out.push_back({first, last});
        if (a[i].last < b[j].last) {
            ++i;
        } else {
            ++j;
        }
    }
}

// The runs of a less the rows of b (both sorted, apart).
void subtractRuns(const std::vector<RowRun>& a, const RowRun* b, size_t nb, std::vector<RowRun>& out) {
    out.clear();
    size_t j = 0;
    for (RowRun run : a) {
        while (j < nb && b[j].last < run.first) ++j;
        size_t k = j;
        while (run.first <= run.last) {
            if (k == nb || b[k].first > run.last) {
                out.push_back(run);
                break;
            }
            if (b[k].first > run.first) out.push_back({run.first, b[k].first - 1});
            run.first = std::max(run.first, b[k].last + 1);
            ++k;
        }
    }
}

// The first run of sorted runs ending at or after a row.
inline size_t runAtOrAfter(const std::vector<RowRun>& runs, int32_t row) {
    return size_t(std::lower_bound(runs.begin(), runs.end(), row,
                                   [](const RowRun& run, int32_t r) { return run.last < r; }) -
                  runs.begin());
}

// True when rows first..last lie within one of the sorted runs.
inline bool withinOneRun(const RowRun* runs, size_t n, int32_t first, int32_t last) {
    const RowRun* run =
        std::lower_bound(runs, runs + n, first, [](const RowRun& r, int32_t row) { return r.last < row; });
    return run != runs + n && run->first <= first && run->last >= last;
}

// The rows of one column that the active segments surely cover in full,
// into worker.full. With narrow, a segment's rows within reach (pFirst..
// pLast) are set too, emptied for a segment that can add nothing (its rows
// within reach all lie in one run of full or of skip).
void fullRowsOfColumn(StrokeWorker& worker, double px, int32_t height, const RowRun* skip, size_t skipCount,
                      bool narrow) {
    std::vector<RowRun>& full = worker.full;
    full.clear();
    worker.kept.clear();
    // A segment whose rows within reach all lie in one run of full so far,
    // or of skip, adds nothing to this column: its box is tried first.
    auto covered = [&](int32_t first, int32_t last) {
        return withinOneRun(full.data(), full.size(), first, last) ||
               (skipCount > 0 && withinOneRun(skip, skipCount, first, last));
    };
    const size_t n = worker.active.size();
    for (size_t i = 0; i < n; ++i) {
        const ActiveBox box = worker.boxes[i];
        if (box.first > box.last || covered(box.first, box.last)) continue;
        ActiveSegment& a = worker.active[i];
        reachRows(a, px, height);
        if (a.pFirst > a.pLast || covered(a.pFirst, a.pLast)) continue;
        // The capsule's own cut narrows the rows within reach (the box
        // and band above hold it) and gives the rows surely full.
        int32_t first, last;
        if (narrow) {
            capsuleRows(a, px, a.rhoAny, height, first, last);
            a.pFirst = std::max(a.pFirst, first);
            a.pLast = std::min(a.pLast, last);
            if (a.pFirst <= a.pLast) worker.kept.push_back(uint32_t(i));
        }
        capsuleRows(a, px, a.rhoFull, height, first, last);
        if (first <= last) addRun(full, first, last);
    }
}

// The rows of one column after fullRowsOfColumn: done, those not to compute
// pixel by pixel (the full rows and the rows of skip), and paint, those set
// to 1 (the full rows less the rows of skip).
struct ColumnRows {
    const std::vector<RowRun>* done;
    const std::vector<RowRun>* paint;
};

ColumnRows columnRows(StrokeWorker& worker, const RowRun* skip, size_t skipCount) {
    if (skipCount == 0) return {&worker.full, &worker.full};
    unionRuns(worker.full.data(), worker.full.size(), skip, skipCount, worker.done);
    subtractRuns(worker.full, skip, skipCount, worker.paint);
    return {&worker.done, &worker.paint};
}

// Calls use(r) for every row r of first..last outside the sorted runs done.
template <typename Use>
inline void forRowsOutside(const std::vector<RowRun>& done, int32_t first, int32_t last, Use&& use) {
    size_t k = runAtOrAfter(done, first);  // the first run ending at or after first
    int32_t r = first;
    while (r <= last) {
        if (k < done.size() && done[k].first <= r) {
            r = done[k].last + 1;
            ++k;
            continue;
        }
        const int32_t stop = k < done.size() ? std::min(last, done[k].first - 1) : last;
        for (; r <= stop; ++r) use(r);
    }
}

// One column: the union of the rows surely full set to 1, then every other
// row within reach of an active segment computed pixel by pixel; into the
// coverage layer, or into the worker's tile (the block's columns c0..c1)
// when the job blends. Rows of skip (sorted runs, apart; only when the job
// blends) are left alone: no coverage is given to them.
void strokeColumn(StrokeJob& job, StrokeWorker& worker, int32_t c, int32_t c0, const RowRun* skip,
                  size_t skipCount) {
    Canvas& canvas = *job.canvas;
    const size_t stride = job.blend ? 1 : size_t(canvas.width);
    float* column = job.blend ? worker.tile.data() + size_t(c - c0) * worker.tileStride
                              : canvas.coverage.data() + size_t(c);
    int32_t rowMin = std::numeric_limits<int32_t>::max(), rowMax = -1;
    fullRowsOfColumn(worker, c + 0.5, canvas.height, skip, skipCount, true);
    const ColumnRows rows = columnRows(worker, skip, skipCount);
    for (const RowRun& run : *rows.paint) {
        if (job.blend) markWritten(worker, c, c0, run.first, run.last);
        for (int32_t r = run.first; r <= run.last; ++r) column[size_t(r) * stride] = 1.0f;
        rowMin = std::min(rowMin, run.first);
        rowMax = std::max(rowMax, run.last);
    }
    for (const uint32_t i : worker.kept) {
        const ActiveSegment& a = worker.active[i];
        forRowsOutside(*rows.done, a.pFirst, a.pLast, [&](int32_t r) {
            if (!addExactCoverage(column[size_t(r) * stride], c, r, a.g, job.shape)) return;
            if (job.blend) markWritten(worker, c, c0, r, r);
            rowMin = std::min(rowMin, r);
            rowMax = std::max(rowMax, r);
        });
    }
    if (rowMax >= 0) {
        if (job.rows != nullptr) {
            int32_t& first = job.rows->first[size_t(c)];
            int32_t& last = job.rows->last[size_t(c)];
            first = std::min(first, rowMin);
            last = std::max(last, rowMax);
        }
        worker.boxMinX = std::min(worker.boxMinX, c);
        worker.boxMaxX = std::max(worker.boxMaxX, c);
        worker.boxMinY = std::min(worker.boxMinY, rowMin);
        worker.boxMaxY = std::max(worker.boxMaxY, rowMax);
    }
}

// Sweeps one block of columns left to right: a segment joins the worker's
// active list at its first column and leaves after its last; column(c) is
// called for each column c with active segments. A segment whose box for
// rhoAny lies within one run of cull (when given) is left out.
template <typename Column>
void sweepStripe(const StrokeJob& job, StrokeWorker& worker, int32_t stripe, const std::vector<RowRun>* cull,
                 Column&& column) {
    const Canvas& canvas = *job.canvas;
    const int32_t c0 = stripe * kStripeColumns;
    const int32_t c1 = std::min(c0 + kStripeColumns, canvas.width) - 1;
    const double reach = job.shape.reach;
    const uint32_t* list = job.stripeSegments->data();
    uint32_t begin = (*job.stripeStart)[size_t(stripe)], end = (*job.stripeStart)[size_t(stripe) + 1];
    if (begin == end) return;
    if (cull != nullptr && cull->empty()) cull = nullptr;
    if (cull != nullptr) {
        // The box as activate gives it.
        worker.listed.clear();
        for (uint32_t i = begin; i < end; ++i) {
            const SegmentGeometry g = geometryOf(job.segments[list[i]]);
            const double rho = reach + marginOf(g, reach);
            int32_t first, last;
            rowsWithin(std::min(g.y0, g.y1) - rho, std::max(g.y0, g.y1) + rho, canvas.height, first, last);
            if (first <= last && !withinOneRun(cull->data(), cull->size(), first, last))
                worker.listed.push_back(list[i]);
        }
        list = worker.listed.data();
        begin = 0;
        end = uint32_t(worker.listed.size());
    }
    // The block's segments ordered by first column (a counting sort keeps
    // the order within a column).
    auto firstColumn = [&](uint32_t s) { return std::max((*job.columns)[s].first, c0) - c0; };
    int32_t starts[kStripeColumns + 1] = {};
    for (uint32_t i = begin; i < end; ++i) ++starts[firstColumn(list[i]) + 1];
    for (int32_t k = 0; k < kStripeColumns; ++k) starts[k + 1] += starts[k];
    worker.byStart.resize(end - begin);
    int32_t fill[kStripeColumns];
    std::copy(starts, starts + kStripeColumns, fill);
    for (uint32_t i = begin; i < end; ++i) worker.byStart[size_t(fill[firstColumn(list[i])]++)] = list[i];

    worker.active.clear();
    worker.boxes.clear();
    for (int32_t c = c0; c <= c1; ++c) {
        // Segments joining here; those whose last column has passed leave.
        for (int32_t k = starts[c - c0]; k < starts[c - c0 + 1]; ++k) {
            const uint32_t s = worker.byStart[size_t(k)];
            const ActiveSegment& a =
                worker.active.emplace_back(activate(job.segments[s], reach, (*job.columns)[s].last));
            ActiveBox& box = worker.boxes.emplace_back(ActiveBox{a.lastColumn, 0, -1});
            rowsWithin(a.yLo, a.yHi, canvas.height, box.first, box.last);
        }
        // (Their order does not matter: each pixel takes the largest coverage.)
        for (size_t k = 0; k < worker.boxes.size();) {
            if (worker.boxes[k].lastColumn >= c) {
                ++k;
                continue;
            }
            if (k + 1 != worker.boxes.size()) {
                worker.active[k] = worker.active.back();
                worker.boxes[k] = worker.boxes.back();
            }
            worker.active.pop_back();
            worker.boxes.pop_back();
        }
        if (!worker.active.empty()) column(c);
    }
}

// Makes the worker's tile for a job that blends (all zero; every blend
// leaves it so); a tile made for a canvas of another height is made anew.
void prepareTile(const StrokeJob& job, StrokeWorker& worker) {
    const size_t stride = (size_t(job.canvas->height) + 15) & ~size_t(15);
    const size_t pieces = (size_t(job.canvas->height) >> kTileRowShift) + 1;
    if (!job.blend || (!worker.tile.empty() && worker.tileStride == stride && worker.dirty.size() == pieces)) return;
    worker.tileStride = stride;
    worker.tile.assign(size_t(kStripeColumns) * worker.tileStride, 0.0f);
    worker.dirty.assign(pieces, 0);
}

// One block of columns stroked (and blended, when the job blends).
void strokeStripe(StrokeJob& job, StrokeWorker& worker, int32_t stripe) {
    const int32_t c0 = stripe * kStripeColumns;
    const int32_t c1 = std::min(c0 + kStripeColumns, job.canvas->width) - 1;
    if ((*job.stripeStart)[size_t(stripe)] == (*job.stripeStart)[size_t(stripe) + 1]) return;
    prepareTile(job, worker);
    sweepStripe(job, worker, stripe, nullptr, [&](int32_t c) { strokeColumn(job, worker, c, c0, nullptr, 0); });
    if (job.blend && worker.dirtyFirst <= worker.dirtyLast) blendTile(job, worker, c0, c1);
}

// The coverage a job's segments give a block of columns, recorded (into rec)
// instead of blended, as strokeColumn computes it; rows of skip (when given)
// get none, and segments within rows of skip.common are left out. With full,
// the rows each column surely gets in full are recorded there too (rows of
// skip may be missing). The worker's tile serves the computation and is left
// zero.
void recordStripe(const StrokeJob& job, StrokeWorker& worker, int32_t stripe, const BlockRuns* skip,
                  RecordedBlock& rec, BlockRuns* full) {
    const int32_t c0 = stripe * kStripeColumns;
    rec.runs.clear();
    rec.cells.clear();
    if (full != nullptr) full->runs.clear();
    int32_t next = 0;
    auto startUpTo = [&](int32_t k) {
        for (; next <= k; ++next) {
            rec.runStart[next] = uint32_t(rec.runs.size());
            rec.cellStart[next] = uint32_t(rec.cells.size());
            if (full != nullptr) full->start[next] = uint32_t(full->runs.size());
        }
    };
    if (skip != nullptr && skip->empty()) skip = nullptr;
    prepareTile(job, worker);
    sweepStripe(job, worker, stripe, skip != nullptr ? &skip->common : nullptr, [&](int32_t c) {
        startUpTo(c - c0);
        const RowRun* skipRuns = nullptr;
        size_t skipCount = 0;
        if (skip != nullptr) {
            skipRuns = skip->runs.data() + skip->start[c - c0];
            skipCount = skip->start[c - c0 + 1] - skip->start[c - c0];
        }
        fullRowsOfColumn(worker, c + 0.5, job.canvas->height, skipRuns, skipCount, true);
        if (full != nullptr) full->runs.insert(full->runs.end(), worker.full.begin(), worker.full.end());
        const ColumnRows rows = columnRows(worker, skipRuns, skipCount);
        rec.runs.insert(rec.runs.end(), rows.paint->begin(), rows.paint->end());
        float* column = worker.tile.data() + size_t(c - c0) * worker.tileStride;
        for (const uint32_t i : worker.kept) {
            const ActiveSegment& a = worker.active[i];
            forRowsOutside(*rows.done, a.pFirst, a.pLast,
                           [&](int32_t r) { addExactCoverage(column[r], c, r, a.g, job.shape); });
        }
        // Each cell taken once, the column left zero.
        for (const uint32_t i : worker.kept) {
            const ActiveSegment& a = worker.active[i];
            forRowsOutside(*rows.done, a.pFirst, a.pLast, [&](int32_t r) {
                if (column[r] == 0.0f) return;
                rec.cells.push_back({r, column[r]});
                column[r] = 0.0f;
            });
        }
    });
    startUpTo(kStripeColumns);
}

// Blends a recorded block of columns as strokeStripe blends its coverage.
void replayStripe(StrokeJob& job, StrokeWorker& worker, int32_t stripe, const RecordedBlock& rec) {
    const int32_t c0 = stripe * kStripeColumns;
    const int32_t c1 = std::min(c0 + kStripeColumns, job.canvas->width) - 1;
    for (int32_t k = 0; k <= c1 - c0; ++k) {
        float* column = worker.tile.data() + size_t(k) * worker.tileStride;
        for (uint32_t i = rec.runStart[k]; i < rec.runStart[k + 1]; ++i) {
            const RowRun run = rec.runs[i];
            markWritten(worker, c0 + k, c0, run.first, run.last);
            std::fill(column + run.first, column + run.last + 1, 1.0f);
        }
        for (uint32_t i = rec.cellStart[k]; i < rec.cellStart[k + 1]; ++i) {
            const CoverageCell cell = rec.cells[i];
            markWritten(worker, c0 + k, c0, cell.row, cell.row);
            column[cell.row] = cell.value;
        }
    }
    if (worker.dirtyFirst <= worker.dirtyLast) blendTile(job, worker, c0, c1);
}

void runStripes(StrokeJob& job, StrokeWorker& worker) {
    for (;;) {
        const int32_t stripe = job.nextStripe.fetch_add(1);
        if (stripe >= job.stripes) return;
        strokeStripe(job, worker, stripe);
    }
}

struct ThreadArgs {
    StrokeJob* job;
    StrokeWorker* worker;
};

void* stripeThread(void* arg) {
    ThreadArgs* a = static_cast<ThreadArgs*>(arg);
    runStripes(*a->job, *a->worker);
    return nullptr;
}

// The segments drawn here: finite and within the pixel limit.
inline bool strokedHere(const StrokeSegment& s) {
    return std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) && std::isfinite(s.y1) &&
           withinPixelLimit(s);
}

// One pass over at most kSegmentsPerPass segments.
// Each segment listed under every block of columns it may reach, in order:
// counted, then placed.
void listByStripe(const Canvas& canvas, const StrokeSegment* segments, size_t count, const StrokeWidth& shape,
                  std::vector<ColumnSpan>& columns, std::vector<uint32_t>& stripeStart,
                  std::vector<uint32_t>& stripeSegments) {
    const int32_t stripes = (canvas.width + kStripeColumns - 1) / kStripeColumns;
    columns.assign(count, ColumnSpan{0, -1});
    for (size_t i = 0; i < count; ++i) {
        if (!strokedHere(segments[i])) continue;
        const SegmentGeometry g = geometryOf(segments[i]);
        columnsOf(g, shape.reach + marginOf(g, shape.reach), canvas.width, columns[i].first, columns[i].last);
    }
    stripeStart.assign(size_t(stripes) + 1, 0);
    auto forEachStripe = [&](auto&& use) {
        for (size_t i = 0; i < count; ++i) {
            const ColumnSpan span = columns[i];
            if (span.first > span.last) continue;
            for (int32_t k = span.first / kStripeColumns; k <= span.last / kStripeColumns; ++k) use(k, uint32_t(i));
        }
    };
    forEachStripe([&](int32_t k, uint32_t) { ++stripeStart[size_t(k) + 1]; });
    for (int32_t k = 0; k < stripes; ++k) stripeStart[size_t(k) + 1] += stripeStart[size_t(k)];
    stripeSegments.assign(stripeStart.back(), 0);
    std::vector<uint32_t> fill(stripeStart.begin(), stripeStart.end() - 1);
    forEachStripe([&](int32_t k, uint32_t i) { stripeSegments[fill[size_t(k)]++] = i; });
}

// Grows the canvas's ink box by a worker's (whose painted pixels have their
// tiles marked already).
void mergeInk(Canvas& canvas, const StrokeWorker& w) {
    if (w.inkMaxX < 0) return;
    canvas.inkMinX = std::min(canvas.inkMinX, w.inkMinX);
    canvas.inkMinY = std::min(canvas.inkMinY, w.inkMinY);
    canvas.inkMaxX = std::max(canvas.inkMaxX, w.inkMaxX);
    canvas.inkMaxY = std::max(canvas.inkMaxY, w.inkMaxY);
}

// True when every channel lies within [0, 1].
inline bool withinUnit(ColorRgb color) {
    return color.r >= 0.0f && color.r <= 1.0f && color.g >= 0.0f && color.g <= 1.0f && color.b >= 0.0f &&
           color.b <= 1.0f;
}

// True when a channel value c is what a paint with full coverage leaves,
// p + 1 (c - p), whatever value p within [0, 1] the pixel held: c is 0
// (p - p), or c lies in [0.5, 1] with an even last bit (c - p is exact for
// p >= c / 2; below, its rounding error is at most half a step of c, and a
// tie rounds to c's even last bit).
inline bool fullPaintSetsChannel(float c) {
    if (c == 0.0f) return true;
    if (!(c >= 0.5f && c <= 1.0f)) return false;
    uint32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    return (bits & 1u) == 0;
}

inline bool fullPaintSetsColour(ColorRgb color) {
    return fullPaintSetsChannel(color.r) && fullPaintSetsChannel(color.g) && fullPaintSetsChannel(color.b);
}

// One series of a group blended together, listed by blocks of columns.
struct ListedSeries {
    std::vector<ColumnSpan> columns;
    std::vector<uint32_t> stripeStart, stripeSegments;
    StrokeJob job;
    bool setsColour = false;  // a full paint in its colour sets the pixel to that colour
};

}  // namespace

// What the stroke keeps with a canvas from call to call: its threads'
// workers and the lists of segments by blocks of columns, so that the
// figures drawn on a reused canvas fill memory already there.
struct StrokeScratch {
    std::vector<StrokeWorker> workers;
    std::vector<std::unique_ptr<ListedSeries>> listed;
    std::vector<ColumnSpan> columns;  // strokePass's lists
    std::vector<uint32_t> stripeStart, stripeSegments;
};

void StrokeScratchFree::operator()(StrokeScratch* scratch) const { delete scratch; }

namespace {

// The canvas's stroke scratch, made at the first call.
StrokeScratch& strokeScratchOf(Canvas& canvas) {
    if (canvas.strokeScratch.held == nullptr) canvas.strokeScratch.held.reset(new StrokeScratch);
    return *canvas.strokeScratch.held;
}

// The first count workers of the scratch, made when missing, each with the
// buffers of its last call (its tile left zero by its last blend) and its
// boxes emptied.
StrokeWorker* readyWorkers(StrokeScratch& scratch, size_t count) {
    if (scratch.workers.size() < count) scratch.workers.resize(count);
    for (size_t k = 0; k < count; ++k) {
        StrokeWorker& w = scratch.workers[k];
        w.dirtyFirst = std::numeric_limits<int32_t>::max();
        w.dirtyLast = -1;
        w.inkMinX = w.inkMinY = w.boxMinX = w.boxMinY = std::numeric_limits<int32_t>::max();
        w.inkMaxX = w.inkMaxY = w.boxMaxX = w.boxMaxY = -1;
    }
    return scratch.workers.data();
}

// True when every pixel of the box x0..x1, y0..y1 (on the canvas) lies
// within [0, 1]. Tiles that nothing painted are white; on a canvas without
// a tile grid every pixel is read.
bool blockWithinUnit(const Canvas& canvas, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    if (x0 > x1 || y0 > y1) return true;
    const bool tiles = inkTilesValid(canvas);
    for (int32_t ty = y0 >> kInkTileShift; ty <= y1 >> kInkTileShift; ++ty) {
        for (int32_t tx = x0 >> kInkTileShift; tx <= x1 >> kInkTileShift; ++tx) {
            if (tiles && canvas.inkTiles[size_t(ty) * size_t(canvas.tileColumns) + size_t(tx)] == 0) continue;
            const int32_t r0 = std::max(y0, ty << kInkTileShift);
            const int32_t r1 = std::min(y1, ((ty + 1) << kInkTileShift) - 1);
            const int32_t first = std::max(x0, tx << kInkTileShift);
            const int32_t last = std::min(x1, ((tx + 1) << kInkTileShift) - 1);
            for (int32_t r = r0; r <= r1; ++r) {
                const float* p = canvas.rgb.data() + (size_t(r) * size_t(canvas.width) + size_t(first)) * 3;
                for (int32_t i = 0; i < (last - first + 1) * 3; ++i)
                    if (!(p[i] >= 0.0f && p[i] <= 1.0f)) return false;
            }
        }
    }
    return true;
}

// One block of columns of a group of series blended together, each series
// in turn. When some series has a colour that a full paint sets exactly and
// the block's pixels lie within [0, 1] within the clip box, a pixel that such
// a series surely covers in full is left to it by every earlier series: the
// pixel then ends in that colour whatever the earlier series did to it (a
// paint with colours and coverage within [0, 1] keeps a pixel within [0, 1],
// and the series, no longer preceded there, paints the value the pixel had
// before the group). The series are then stroked last to first, each
// recorded with the rows left by later series, and blended first to last.
void blendGroupStripe(std::span<const std::unique_ptr<ListedSeries>> all, bool skipping, StrokeWorker& worker,
                      int32_t stripe) {
    const size_t n = all.size();
    if (n == 0) return;
    const StrokeJob& first = all[0]->job;
    const Canvas& canvas = *first.canvas;
    const int32_t c0 = stripe * kStripeColumns;
    const int32_t columns = std::min(kStripeColumns, canvas.width - c0);
    skipping = skipping && blockWithinUnit(canvas, std::max(c0, first.clipMinX),
                                           std::min(c0 + columns - 1, first.clipMaxX),
                                           std::max(0, first.clipMinY), std::min(canvas.height - 1, first.clipMaxY));
    if (!skipping) {
        for (const std::unique_ptr<ListedSeries>& l : all) strokeStripe(l->job, worker, stripe);
        return;
    }
    worker.recorded.resize(n);
    BlockRuns& later = worker.laterRuns;  // rows left to the series after k
    later.runs.clear();
    std::fill(std::begin(later.start), std::end(later.start), 0u);
    std::vector<RowRun>& column = worker.done;
    for (size_t k = n; k-- > 0;) {
        later.common.clear();
        if (!later.empty()) {
            // Rows left to later series in every column of the block.
            later.common.assign(later.runs.begin() + later.start[0], later.runs.begin() + later.start[1]);
            for (int32_t c = 1; c < columns && !later.common.empty(); ++c) {
                intersectRuns(later.common, later.runs.data() + later.start[c], later.start[c + 1] - later.start[c],
                              column);
                later.common.swap(column);
            }
        }
        const bool leaves = k > 0 && all[k]->setsColour;
        BlockRuns& full = worker.fullRuns;
        recordStripe(all[k]->job, worker, stripe, &later, worker.recorded[k], leaves ? &full : nullptr);
        if (!leaves || full.empty()) continue;
        std::vector<RowRun>& merged = worker.merged;
        merged.clear();
        uint32_t start[kStripeColumns + 1];
        for (int32_t c = 0; c < kStripeColumns; ++c) {
            start[c] = uint32_t(merged.size());
            unionRuns(later.runs.data() + later.start[c], later.start[c + 1] - later.start[c],
                      full.runs.data() + full.start[c], full.start[c + 1] - full.start[c], column);
            merged.insert(merged.end(), column.begin(), column.end());
        }
        start[kStripeColumns] = uint32_t(merged.size());
        later.runs.swap(merged);
        std::copy(std::begin(start), std::end(start), later.start);
    }
    for (size_t k = 0; k < n; ++k) replayStripe(all[k]->job, worker, stripe, worker.recorded[k]);
}

void strokePass(Canvas& canvas, const StrokeSegment* segments, size_t count, const StrokeWidth& shape,
                int32_t threads, StrokeRows* rows, const StrokeJob* blend = nullptr) {
    const int32_t stripes = (canvas.width + kStripeColumns - 1) / kStripeColumns;
    StrokeScratch& scratch = strokeScratchOf(canvas);
    std::vector<ColumnSpan>& columns = scratch.columns;
    std::vector<uint32_t>& stripeStart = scratch.stripeStart;
    std::vector<uint32_t>& stripeSegments = scratch.stripeSegments;
    listByStripe(canvas, segments, count, shape, columns, stripeStart, stripeSegments);

    StrokeJob job;
    job.canvas = &canvas;
    job.rows = rows;
    job.columns = &columns;
    job.segments = segments;
    job.shape = shape;
    job.stripeStart = &stripeStart;
    job.stripeSegments = &stripeSegments;
    job.stripes = stripes;
    if (blend != nullptr) {
        job.blend = true;
        job.color = blend->color;
        job.clipMinX = blend->clipMinX;
        job.clipMinY = blend->clipMinY;
        job.clipMaxX = blend->clipMaxX;
        job.clipMaxY = blend->clipMaxY;
    }
    const int32_t helpers = std::max(0, std::min(threads, stripes) - 1);
    const std::span<StrokeWorker> workers(readyWorkers(scratch, size_t(helpers) + 1), size_t(helpers) + 1);
    std::vector<ThreadArgs> args(static_cast<size_t>(helpers));
    std::vector<ThreadHandle> handles(static_cast<size_t>(helpers));
    for (int32_t k = 0; k < helpers; ++k) {
        args[size_t(k)] = {&job, &workers[size_t(k) + 1]};
        startThread(handles[size_t(k)], stripeThread, &args[size_t(k)]);
    }
    runStripes(job, workers[0]);  // also takes the blocks of a helper that could not start
    for (ThreadHandle& h : handles) joinThread(h);
    for (const StrokeWorker& w : workers) {
        if (job.blend) {
            // The coverage went straight into the picture: the ink box grows
            // and the coverage box stays empty.
            mergeInk(canvas, w);
            continue;
        }
        if (w.boxMaxX < 0) continue;
        canvas.covMinX = std::min(canvas.covMinX, w.boxMinX);
        canvas.covMinY = std::min(canvas.covMinY, w.boxMinY);
        canvas.covMaxX = std::max(canvas.covMaxX, w.boxMaxX);
        canvas.covMaxY = std::max(canvas.covMaxY, w.boxMaxY);
    }
}

}  // namespace

void strokeSegments(Canvas& canvas, const StrokeSegment* segments, size_t count, double width, int32_t threads,
                    StrokeRows* rows) {
    if (canvas.width <= 0 || canvas.height <= 0) return;
    if (rows != nullptr && rows->first.size() != size_t(canvas.width)) {
        // A new record: coverage already there lies outside it.
        rows->first.assign(size_t(canvas.width), std::numeric_limits<int32_t>::max());
        rows->last.assign(size_t(canvas.width), -1);
        rows->whole = canvas.covMaxX >= 0;
    }
    StrokeWidth shape;
    if (!strokeWidthOf(width, shape)) return;

    // Segments reaching beyond the pixel limit are cut by drawThickLine
    // (their rows are not recorded: the record then covers the whole box);
    // the others are stroked here in passes of bounded size.
    for (size_t i = 0; i < count; ++i) {
        const StrokeSegment& s = segments[i];
        if (withinPixelLimit(s)) continue;
        drawThickLine(canvas, s.x0, s.y0, s.x1, s.y1, width);
        if (rows != nullptr) rows->whole = true;
    }
    for (size_t start = 0; start < count; start += kSegmentsPerPass)
        strokePass(canvas, segments + start, std::min(kSegmentsPerPass, count - start), shape, threads, rows);
}

void strokeAndBlend(Canvas& canvas, const StrokeSegment* segments, size_t count, double width, ColorRgb color,
                    int32_t clipMinX, int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY, int32_t threads) {
    bool direct = canvas.covMaxX < 0 && count <= kSegmentsPerPass && canvas.width > 0 && canvas.height > 0;
    for (size_t i = 0; i < count && direct; ++i) direct = withinPixelLimit(segments[i]);
    if (!direct) {
        StrokeRows rows;
        strokeSegments(canvas, segments, count, width, threads, &rows);
        blendStroke(canvas, rows, color, clipMinX, clipMinY, clipMaxX, clipMaxY);
        return;
    }
    StrokeWidth shape;
    if (!strokeWidthOf(width, shape)) return;
    StrokeJob blend;
    blend.color = color;
    blend.clipMinX = clipMinX;
    blend.clipMinY = clipMinY;
    blend.clipMaxX = clipMaxX;
    blend.clipMaxY = clipMaxY;
    strokePass(canvas, segments, count, shape, threads, nullptr, &blend);
}

void strokeAndBlendSeries(Canvas& canvas, const StrokeSeries* series, size_t count, int32_t clipMinX,
                          int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY, int32_t threads) {
    bool direct = canvas.covMaxX < 0 && canvas.width > 0 && canvas.height > 0;
    for (size_t k = 0; k < count && direct; ++k) {
        direct = series[k].count <= kSegmentsPerPass;
        for (size_t i = 0; i < series[k].count && direct; ++i) direct = withinPixelLimit(series[k].segments[i]);
    }
    if (!direct) {
        for (size_t k = 0; k < count; ++k)
            strokeAndBlend(canvas, series[k].segments, series[k].count, series[k].width, series[k].color, clipMinX,
                           clipMinY, clipMaxX, clipMaxY, threads);
        return;
    }
    // Every series listed by blocks of columns; then block after block, each
    // series in turn is stroked and blended there, so every pixel takes the
    // series' blends in their order while the block's part of the picture
    // stays in the cache.
    StrokeScratch& scratch = strokeScratchOf(canvas);
    size_t used = 0;  // the series listed, scratch.listed[0 .. used - 1]
    bool inRange = true;
    for (size_t k = 0; k < count; ++k) {
        inRange = inRange && withinUnit(series[k].color);
        StrokeWidth shape;
        if (!strokeWidthOf(series[k].width, shape)) continue;
        if (scratch.listed.size() == used) scratch.listed.push_back(std::make_unique<ListedSeries>());
        ListedSeries* l = scratch.listed[used].get();
        listByStripe(canvas, series[k].segments, series[k].count, shape, l->columns, l->stripeStart,
                     l->stripeSegments);
        StrokeJob& job = l->job;
        job.canvas = &canvas;
        job.columns = &l->columns;
        job.segments = series[k].segments;
        job.shape = shape;
        job.stripeStart = &l->stripeStart;
        job.stripeSegments = &l->stripeSegments;
        job.stripes = (canvas.width + kStripeColumns - 1) / kStripeColumns;
        job.blend = true;
        job.color = series[k].color;
        job.clipMinX = clipMinX;
        job.clipMinY = clipMinY;
        job.clipMaxX = clipMaxX;
        job.clipMaxY = clipMaxY;
        job.rows = nullptr;
        job.nextStripe.store(0);
        l->setsColour = fullPaintSetsColour(series[k].color);
        ++used;
    }
    const std::span<const std::unique_ptr<ListedSeries>> listed(scratch.listed.data(), used);
    // Pixels that a later series covers in full in a colour that such a
    // paint sets exactly are left to that series (only when every colour of
    // the group lies within [0, 1], which keeps every pixel there).
    bool skipping = false;
    for (size_t k = 1; k < listed.size() && inRange; ++k) skipping = skipping || listed[k]->setsColour;
    // Blocks are shared among the threads (the calling one included); each
    // block's pixels and ink tiles belong to it alone.
    struct Shared {
        std::span<const std::unique_ptr<ListedSeries>> listed;
        std::atomic<int32_t> next{0};
        int32_t stripes;
        bool skipping;
    };
    struct Args {
        Shared* shared;
        StrokeWorker* worker;
    };
    Shared shared;
    shared.listed = listed;
    shared.stripes = (canvas.width + kStripeColumns - 1) / kStripeColumns;
    shared.skipping = skipping;
    auto run = [](void* arg) -> void* {
        Args* a = static_cast<Args*>(arg);
        const std::span<const std::unique_ptr<ListedSeries>> all = a->shared->listed;
        StrokeWorker& worker = *a->worker;
        for (;;) {
            const int32_t stripe = a->shared->next.fetch_add(1);
            if (stripe >= a->shared->stripes) return nullptr;
            blendGroupStripe(all, a->shared->skipping, worker, stripe);
        }
    };
    const int32_t helpers = std::max(0, std::min(threads, shared.stripes) - 1);
    const std::span<StrokeWorker> workers(readyWorkers(scratch, size_t(helpers) + 1), size_t(helpers) + 1);
    std::vector<Args> args(workers.size());
    std::vector<ThreadHandle> handles(static_cast<size_t>(helpers));
    for (size_t k = 0; k < workers.size(); ++k) args[k] = {&shared, &workers[k]};
    for (int32_t k = 0; k < helpers; ++k) startThread(handles[size_t(k)], run, &args[size_t(k) + 1]);
    run(&args[0]);  // also takes the blocks of a helper that could not start
    for (ThreadHandle& h : handles) joinThread(h);
    for (const StrokeWorker& w : workers) mergeInk(canvas, w);
}

namespace {

// A group of neighbouring columns with the box of their recorded rows.
struct GroupBox {
    int32_t minX, maxX, minY, maxY;
};

// Blends one row across the groups that reach it (neighbouring groups in
// one run) and grows the ink box by the pixels painted.
void blendStrokeRow(Canvas& canvas, const std::vector<GroupBox>& groups, int32_t r, ColorRgb color,
                    int32_t clipMinX, int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY) {
    auto blend = [&](int32_t first, int32_t last) {
        const PaintedSpan painted =
            blendCoverageRow(canvas, color, r, first, last, clipMinX, clipMinY, clipMaxX, clipMaxY);
        if (painted.first > painted.last) return;
        growInk(canvas, painted.first, r);
        growInk(canvas, painted.last, r);
    };
    int32_t first = 0, last = -1;
    for (const GroupBox& box : groups) {
        if (r < box.minY || r > box.maxY) continue;
        // A gap of a group or less is read through rather than split.
        if (last >= 0 && box.minX - last <= kBlendColumns) {
            last = box.maxX;
            continue;
        }
        if (last >= 0) blend(first, last);
        first = box.minX;
        last = box.maxX;
    }
    if (last >= 0) blend(first, last);
}

}  // namespace

void blendStroke(Canvas& canvas, const StrokeRows& rows, ColorRgb color, int32_t clipMinX, int32_t clipMinY,
                 int32_t clipMaxX, int32_t clipMaxY) {
    if (rows.whole || rows.first.size() != size_t(canvas.width) || canvas.covMaxX < 0) {
        blendCoverage(canvas, color, clipMinX, clipMinY, clipMaxX, clipMaxY);
        return;
    }
    // Every pixel with coverage lies in the recorded rows of its column.
    // Narrow groups of columns take the box of their records; the pixels
    // are then visited row after row across the groups that reach each row,
    // so memory is read in order.
    const int32_t x0 = std::max(canvas.covMinX, 0), x1 = std::min(canvas.covMaxX, canvas.width - 1);
    std::vector<GroupBox> groups;
    int32_t minY = std::numeric_limits<int32_t>::max(), maxY = -1;
    for (int32_t g = x0; g <= x1; g += kBlendColumns) {
        GroupBox box{std::numeric_limits<int32_t>::max(), -1, std::numeric_limits<int32_t>::max(), -1};
        for (int32_t c = g; c <= std::min(g + kBlendColumns - 1, x1); ++c) {
            if (rows.first[size_t(c)] > rows.last[size_t(c)]) continue;
            box.minX = std::min(box.minX, c);
            box.maxX = c;
            box.minY = std::min(box.minY, rows.first[size_t(c)]);
            box.maxY = std::max(box.maxY, rows.last[size_t(c)]);
        }
        if (box.maxX < 0) continue;
        groups.push_back(box);
        minY = std::min(minY, box.minY);
        maxY = std::max(maxY, box.maxY);
    }
    for (int32_t r = minY; r <= maxY; ++r)
        blendStrokeRow(canvas, groups, r, color, clipMinX, clipMinY, clipMaxX, clipMaxY);
    canvas.covMinX = canvas.width;
    canvas.covMinY = canvas.height;
    canvas.covMaxX = -1;
    canvas.covMaxY = -1;
}

}  // namespace qv
