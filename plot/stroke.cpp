// Line series stroked column by column (see stroke.h).
//
// The coverage drawThickLine leaves on a pixel is the largest of what each
// segment gives it: 1 where the computed squared distance d2 lies within the
// full threshold, else reach - sqrt(d2) when positive. For each pixel column
// and segment, two row ranges follow from the geometry of the segment's
// capsule (the points within a radius of it) cut by the column's centre line:
//  - the rows within reach plus a margin: no other row can get coverage;
//  - the rows within the full radius less a margin: each of them gets 1.
// The margin (at least 1e-6 px, growing with the coordinates) is far above
// the rounding of either computation, so the union of the full ranges is set
// to 1 directly and only the rows of the first ranges outside that union are
// computed pixel by pixel, with drawThickLine's own arithmetic. Noisy series
// whose segments overlap by hundreds of rows then cost about their outline.
#include "plot/stroke.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "runtime/platform.h"

namespace qv {

namespace {

constexpr int32_t kStripeColumns = 64;     // columns of one block of work
constexpr size_t kSegmentsPerPass = 1u << 24;  // keeps the segment indices and the work lists bounded

// What every segment of one stroke shares: drawThickLine's reach and
// thresholds for the given width.
struct StrokeWidth {
    double reach = 0.0;  // half the width + 0.5
    double none = 0.0;   // d2 beyond this: no coverage
    double full = 0.0;   // d2 within this: full (negative: no pixel full by distance alone)
};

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

// The y range of the points of the vertical line x = px lying within rho of
// the segment: the hull of the cuts of its two end discs and of its body
// (the capsule is convex, so the hull is the cut). False when the line misses.
bool capsuleCut(const SegmentGeometry& g, double length, double px, double rho, double& lo, double& hi) {
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    const double rho2 = rho * rho;
    auto disc = [&](double cx, double cy) {
        const double ax = px - cx;
        const double q = rho2 - ax * ax;
        if (!(q >= 0.0)) return;
        const double h = std::sqrt(q);
        lo = std::min(lo, cy - h);
        hi = std::max(hi, cy + h);
    };
    disc(g.x0, g.y0);
    disc(g.x1, g.y1);
    if (g.len2 > 0.0) {
        // u = py - y0 with |ax dy - u dx| <= rho length (within rho of the
        // segment's line) and 0 <= ax dx + u dy <= len2 (projecting onto it).
        const double ax = px - g.x0;
        double uLo = -std::numeric_limits<double>::infinity(), uHi = -uLo;
        const double across = ax * g.dy, band = rho * length;
        if (g.dx != 0.0) {
            const double a = (across - band) / g.dx, b = (across + band) / g.dx;
            uLo = std::min(a, b);
            uHi = std::max(a, b);
        } else if (std::fabs(across) > band) {
            return lo <= hi;
        }
        const double along = ax * g.dx;
        if (g.dy != 0.0) {
            const double a = -along / g.dy, b = (g.len2 - along) / g.dy;
            uLo = std::max(uLo, std::min(a, b));
            uHi = std::min(uHi, std::max(a, b));
        } else if (along < 0.0 || along > g.len2) {
            return lo <= hi;
        }
        if (uLo <= uHi) {
            lo = std::min(lo, g.y0 + uLo);
            hi = std::max(hi, g.y0 + uHi);
        }
    }
    return lo <= hi;
}

// The rows whose centres lie in [lo, hi], within 0..height-1 (empty: first > last).
inline void rowsWithin(double lo, double hi, int32_t height, int32_t& first, int32_t& last) {
    const double a = std::ceil(std::max(lo - 0.5, -1.0));
    const double b = std::floor(std::min(hi - 0.5, double(height)));
    first = std::max(int32_t(a), 0);
    last = std::min(int32_t(b), height - 1);
}

// The columns whose centres may lie within reach of the segment (with its
// margin), within the canvas; false when none.
inline bool columnsOf(const SegmentGeometry& g, double rho, int32_t width, int32_t& first, int32_t& last) {
    const double lo = std::min(g.x0, g.x1) - rho, hi = std::max(g.x0, g.x1) + rho;
    const double a = std::ceil(std::max(lo - 0.5, -1.0));
    const double b = std::floor(std::min(hi - 0.5, double(width)));
    first = std::max(int32_t(a), 0);
    last = std::min(int32_t(b), width - 1);
    return first <= last;
}

// The segment's pixels that fit on the canvas without drawThickLine's cut
// to the pixel limit; the others go to drawThickLine itself.
inline bool withinPixelLimit(const StrokeSegment& s) {
    return std::fabs(s.x0) <= kPixelLimit && std::fabs(s.y0) <= kPixelLimit && std::fabs(s.x1) <= kPixelLimit &&
           std::fabs(s.y1) <= kPixelLimit;
}

// One segment's rows in one column: the rows that may get coverage and the
// rows surely full (fLast < fFirst: none).
struct ColumnEntry {
    uint32_t segment;
    int32_t column;
    int32_t pFirst, pLast, fFirst, fLast;
};

struct RowRun {
    int32_t first, last;
};

// What one thread keeps from block to block.
struct StrokeWorker {
    std::vector<ColumnEntry> entries;
    std::vector<ColumnEntry> byColumn;
    std::vector<RowRun> full;
    int32_t boxMinX = std::numeric_limits<int32_t>::max(), boxMinY = std::numeric_limits<int32_t>::max();
    int32_t boxMaxX = -1, boxMaxY = -1;
};

struct StrokeJob {
    Canvas* canvas = nullptr;
    const StrokeSegment* segments = nullptr;
    StrokeWidth shape;
    const std::vector<uint32_t>* stripeStart = nullptr;  // per block: first index into stripeSegments
    const std::vector<uint32_t>* stripeSegments = nullptr;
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

void strokeColumn(StrokeJob& job, StrokeWorker& worker, int32_t c, const ColumnEntry* first, const ColumnEntry* end) {
    Canvas& canvas = *job.canvas;
    const size_t stride = size_t(canvas.width);
    float* column = canvas.coverage.data() + size_t(c);
    int32_t rowMin = std::numeric_limits<int32_t>::max(), rowMax = -1;

    // The union of the surely full rows, set to 1.
    std::vector<RowRun>& full = worker.full;
    full.clear();
    for (const ColumnEntry* e = first; e != end; ++e)
        if (e->fFirst <= e->fLast) full.push_back({e->fFirst, e->fLast});
    std::sort(full.begin(), full.end(), [](const RowRun& a, const RowRun& b) { return a.first < b.first; });
    size_t runs = 0;
    for (const RowRun& run : full) {
        if (runs > 0 && run.first <= full[runs - 1].last + 1) {
            full[runs - 1].last = std::max(full[runs - 1].last, run.last);
        } else {
            full[runs++] = run;
        }
    }
    full.resize(runs);
    for (const RowRun& run : full) {
        for (int32_t r = run.first; r <= run.last; ++r) column[size_t(r) * stride] = 1.0f;
        rowMin = std::min(rowMin, run.first);
        rowMax = std::max(rowMax, run.last);
    }

    // Every other row within reach of a segment, pixel by pixel.
    for (const ColumnEntry* e = first; e != end; ++e) {
        const SegmentGeometry g = geometryOf(job.segments[e->segment]);
        // The first full run ending at or after the entry's first row.
        size_t k = size_t(std::lower_bound(full.begin(), full.end(), e->pFirst,
                                           [](const RowRun& run, int32_t row) { return run.last < row; }) -
                          full.begin());
        int32_t r = e->pFirst;
        while (r <= e->pLast) {
            if (k < full.size() && full[k].first <= r) {
                r = full[k].last + 1;
                ++k;
                continue;
            }
            const int32_t stop = k < full.size() ? std::min(e->pLast, full[k].first - 1) : e->pLast;
            for (; r <= stop; ++r) {
                if (addExactCoverage(column[size_t(r) * stride], c, r, g, job.shape)) {
                    rowMin = std::min(rowMin, r);
                    rowMax = std::max(rowMax, r);
                }
            }
        }
    }
    if (rowMax >= 0) {
        worker.boxMinX = std::min(worker.boxMinX, c);
        worker.boxMaxX = std::max(worker.boxMaxX, c);
        worker.boxMinY = std::min(worker.boxMinY, rowMin);
        worker.boxMaxY = std::max(worker.boxMaxY, rowMax);
    }
}

// One block of columns: each listed segment's rows in each of its columns,
// then column after column.
void strokeStripe(StrokeJob& job, StrokeWorker& worker, int32_t stripe) {
    const Canvas& canvas = *job.canvas;
    const int32_t c0 = stripe * kStripeColumns;
    const int32_t c1 = std::min(c0 + kStripeColumns, canvas.width) - 1;
    const double reach = job.shape.reach;
    const double inner = reach - 1.0;
    std::vector<ColumnEntry>& entries = worker.entries;
    entries.clear();
    const uint32_t* list = job.stripeSegments->data();
    for (uint32_t i = (*job.stripeStart)[size_t(stripe)]; i < (*job.stripeStart)[size_t(stripe) + 1]; ++i) {
        const uint32_t s = list[i];
        const SegmentGeometry g = geometryOf(job.segments[s]);
        const double margin = marginOf(g, reach);
        const double rhoAny = reach + margin;
        // Full by distance: d2 <= inner^2 (1 - 1e-9), so a distance within inner (1 - 1e-9).
        const double rhoFull = inner > 0.0 ? inner * (1.0 - 1e-9) - margin : -1.0;
        const double length = std::sqrt(g.len2);
        int32_t first, last;
        if (!columnsOf(g, rhoAny, canvas.width, first, last)) continue;
        first = std::max(first, c0);
        last = std::min(last, c1);
        for (int32_t c = first; c <= last; ++c) {
            const double px = c + 0.5;
            double lo, hi;
            if (!capsuleCut(g, length, px, rhoAny, lo, hi)) continue;
            ColumnEntry e{s, c, 0, -1, 0, -1};
            rowsWithin(lo, hi, canvas.height, e.pFirst, e.pLast);
            if (e.pFirst > e.pLast) continue;
            if (rhoFull > 0.0 && capsuleCut(g, length, px, rhoFull, lo, hi))
                rowsWithin(lo, hi, canvas.height, e.fFirst, e.fLast);
            entries.push_back(e);
        }
    }
    if (entries.empty()) return;
    // Entries grouped by column (a counting sort keeps each column's order).
    int32_t counts[kStripeColumns + 1] = {};
    for (const ColumnEntry& e : entries) ++counts[e.column - c0 + 1];
    for (int32_t k = 0; k < kStripeColumns; ++k) counts[k + 1] += counts[k];
    worker.byColumn.resize(entries.size());
    int32_t fill[kStripeColumns];
    std::copy(counts, counts + kStripeColumns, fill);
    for (const ColumnEntry& e : entries) worker.byColumn[size_t(fill[e.column - c0]++)] = e;
    for (int32_t k = 0; k <= c1 - c0; ++k) {
        if (counts[k] == counts[k + 1]) continue;
        strokeColumn(job, worker, c0 + k, worker.byColumn.data() + counts[k], worker.byColumn.data() + counts[k + 1]);
    }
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
void strokePass(Canvas& canvas, const StrokeSegment* segments, size_t count, const StrokeWidth& shape,
                int32_t threads) {
    const int32_t stripes = (canvas.width + kStripeColumns - 1) / kStripeColumns;
    // Each segment listed under every block of columns it may reach, in
    // order: counted, then placed.
    std::vector<uint32_t> stripeStart(size_t(stripes) + 1, 0);
    auto forEachStripe = [&](auto&& use) {
        for (size_t i = 0; i < count; ++i) {
            if (!strokedHere(segments[i])) continue;
            const SegmentGeometry g = geometryOf(segments[i]);
            int32_t first, last;
            if (!columnsOf(g, shape.reach + marginOf(g, shape.reach), canvas.width, first, last)) continue;
            for (int32_t k = first / kStripeColumns; k <= last / kStripeColumns; ++k) use(k, uint32_t(i));
        }
    };
    forEachStripe([&](int32_t k, uint32_t) { ++stripeStart[size_t(k) + 1]; });
    for (int32_t k = 0; k < stripes; ++k) stripeStart[size_t(k) + 1] += stripeStart[size_t(k)];
    std::vector<uint32_t> stripeSegments(stripeStart.back());
    std::vector<uint32_t> fill(stripeStart.begin(), stripeStart.end() - 1);
    forEachStripe([&](int32_t k, uint32_t i) { stripeSegments[fill[size_t(k)]++] = i; });

    StrokeJob job;
    job.canvas = &canvas;
    job.segments = segments;
    job.shape = shape;
    job.stripeStart = &stripeStart;
    job.stripeSegments = &stripeSegments;
    job.stripes = stripes;
    const int32_t helpers = std::max(0, std::min(threads, stripes) - 1);
    std::vector<StrokeWorker> workers(static_cast<size_t>(helpers) + 1);
    std::vector<ThreadArgs> args(static_cast<size_t>(helpers));
    std::vector<ThreadHandle> handles(static_cast<size_t>(helpers));
    for (int32_t k = 0; k < helpers; ++k) {
        args[size_t(k)] = {&job, &workers[size_t(k) + 1]};
        startThread(handles[size_t(k)], stripeThread, &args[size_t(k)]);
    }
    runStripes(job, workers[0]);  // also takes the blocks of a helper that could not start
    for (ThreadHandle& h : handles) joinThread(h);
    for (const StrokeWorker& w : workers) {
        if (w.boxMaxX < 0) continue;
        canvas.covMinX = std::min(canvas.covMinX, w.boxMinX);
        canvas.covMinY = std::min(canvas.covMinY, w.boxMinY);
        canvas.covMaxX = std::max(canvas.covMaxX, w.boxMaxX);
        canvas.covMaxY = std::max(canvas.covMaxY, w.boxMaxY);
    }
}

}  // namespace

void strokeSegments(Canvas& canvas, const StrokeSegment* segments, size_t count, double width, int32_t threads) {
    if (!std::isfinite(width) || canvas.width <= 0 || canvas.height <= 0) return;
    StrokeWidth shape;
    shape.reach = width / 2.0 + 0.5;
    // No pixel gets coverage from a reach that is not positive.
    if (!(shape.reach > 0.0)) return;
    const double inner = shape.reach - 1.0;
    shape.none = shape.reach * shape.reach * (1.0 + 1e-9);
    shape.full = inner > 0.0 ? inner * inner * (1.0 - 1e-9) : -1.0;

    // Segments reaching beyond the pixel limit are cut by drawThickLine;
    // the others are stroked here in passes of bounded size.
    for (size_t i = 0; i < count; ++i) {
        const StrokeSegment& s = segments[i];
        if (!withinPixelLimit(s)) drawThickLine(canvas, s.x0, s.y0, s.x1, s.y1, width);
    }
    for (size_t start = 0; start < count; start += kSegmentsPerPass)
        strokePass(canvas, segments + start, std::min(kSegmentsPerPass, count - start), shape, threads);
}

}  // namespace qv
