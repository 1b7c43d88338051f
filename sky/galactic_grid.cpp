/*
 * Bins sky samples into half-degree galactic cells and turns them into a smoothed, masked map on a
 * 361 x 721 grid. qvTalvGridGalactic fills the cells and the mask in the shared state once, and
 * must run before galacticGridOnPlainMesh, which interpolates from them and keeps the result for
 * later maps. The interpolation looks up the nearest cell in a k-d tree, filters columns and then
 * rows with a Gaussian, and applies the mask last. Helper threads share the tree and the kernel
 * read-only and write to separate slots of the output.
 */
#include "sky/galactic_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/text.h"
#include "runtime/work_pieces.h"
#include "sky/interpolated_grid.h"
#include "sky/plot_gate.h"

namespace qvtalv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kKernelHalfWidth = 36;                     // 73 taps
constexpr double kKernelExponentFactor = -0.006172839506172839;  // -1 / (2 * 9 * 9): sigma 9 cells
// Start value for the squared distance, beyond what real grid coordinates give, so the first point
// visited becomes the best one.
constexpr double kFarStart = 1e300;
constexpr uint8_t kSplitX = 0;
constexpr uint8_t kSplitY = 1;
constexpr uint8_t kLeaf = 2;
// Nearest-cell queries, and filtered lines, handed to a helper thread at once.
constexpr int64_t kQueriesPerPiece = 8192;
constexpr int64_t kLinesPerPiece = 16;

void printOneValueWarning(const String& fileName, const char* what) {
    qv::printOut("\n============= WARNING: Can not create the %s plot.\n              All this data has only one %s value.\n\n",
                 fileName.c_str(), what);
}

}  // namespace

// Latitude and longitude go to the nearest half-degree cell: adding 0.5 before truncation rounds.
// Latitude -90 gives 0.5 and row 0, the equator 180.5 and row 180, +90 gives 360.5 and row 360.
void binGalacticCells(const SkySamples& samples, GalacticCells& cells) {
    std::vector<double> count(size_t(kGalacticCells), 0.0), sum(size_t(kGalacticCells), 0.0);
    for (int64_t k = 0; k < samples.count; ++k) {
        const int64_t r = qv::truncToInt64(samples.gLatDeg[size_t(k)] * 2.0 + 180.5);
        if (r < 0 || r > 360) continue;
        int64_t c = qv::truncToInt64(samples.gLonDeg[size_t(k)] * 2.0 + 360.5);
        // Longitude 180 gives 720.5, so column 720, which wraps to column 0 where -180 also lands.
        // Both edges of the map thus pool their samples in one cell before the copy below.
        if (c >= 720) c -= 720;
        // Longitudes come from the files unchecked, so one far outside
        // -180 .. 180 degrees is still off the grid after the wrap.
        if (c < 0 || c > 720) continue;
        const size_t i = size_t(r * kGalacticColumns + c);
        count[i] += 1.0;
        sum[i] += samples.power[size_t(k)];
    }
    // Column 720 is the same meridian as column 0.
    for (int64_t r = 0; r < kGalacticRows; ++r) {
        // Sums and counts are copied before the averages are taken, so both edge columns end with
        // the same mean or are both empty.
        count[size_t(r * kGalacticColumns + 720)] = count[size_t(r * kGalacticColumns)];
        sum[size_t(r * kGalacticColumns + 720)] = sum[size_t(r * kGalacticColumns)];
    }
    // The three arrays run in parallel: entry i of each describes the same non-empty cell, and the
    // tree's point numbers index them too.
    cells.galacticPower.clear();
    cells.galacticGLatHalfDeg.clear();
    cells.galacticGLonHalfDeg.clear();
    for (int64_t r = 0; r < kGalacticRows; ++r)
        for (int64_t c = 0; c < kGalacticColumns; ++c) {
            const size_t i = size_t(r * kGalacticColumns + c);
            // Skipping empty cells avoids 0 / 0 and leaves gaps for the nearest-cell search to
            // fill.
            if (count[i] == 0.0) continue;
            cells.galacticPower.push_back(sum[i] / count[i]);
            cells.galacticGLatHalfDeg.push_back(double(r));
            cells.galacticGLonHalfDeg.push_back(double(c));
        }
}

void qvTalvGridGalactic(const SkyMapperSettings& settings, SkyState& state) {
    GalacticCells& cells = state.galactic;
    if (cells.built) return;
    // Set before the work, so each later map reuses the cells and the mask file is not written a
    // second time.
    cells.built = true;
    qv::printOut("\n  qvTalvGridGalactic ================================\n");
    binGalacticCells(state.samples, cells);
    qv::printOut("                         len(galacticPower) = %s\n",
                 qv::formatThousands(int64_t(cells.galacticPower.size())).c_str());
    // The list of input files must be complete by now, because it protects those files from being
    // overwritten by a new mask file.
    cells.mask = loadOrBuildMaskGalactic(settings, state.inputFilesRead);
}

// The limits are in half-degree rows and columns, not degrees. Data in column 0 alone still passes
// the longitude test, because its copy in column 720 makes the limits 0 and 720.
bool galacticHalfDegLimits(const GalacticCells& cells, const String& fileName) {
    const double latMin = nanPropagatingMin(cells.galacticGLatHalfDeg);
    const double latMax = nanPropagatingMax(cells.galacticGLatHalfDeg);
    const double lonMin = nanPropagatingMin(cells.galacticGLonHalfDeg);
    const double lonMax = nanPropagatingMax(cells.galacticGLonHalfDeg);
    qv::printOut("                         galacticGLatHalfDegMin = %s\n"
                 "                         galacticGLatHalfDegMax = %s\n"
                 "                         galacticGLonHalfDegMin = %s\n"
                 "                         galacticGLonHalfDegMax = %s\n",
                 qv::formatFloatRepr(latMin).c_str(), qv::formatFloatRepr(latMax).c_str(),
                 qv::formatFloatRepr(lonMin).c_str(), qv::formatFloatRepr(lonMax).c_str());
    if (latMin == latMax) {
        printOneValueWarning(fileName, "Galactic Latitude");
        return false;
    }
    if (lonMin == lonMax) {
        printOneValueWarning(fileName, "Galactic Longitude");
        return false;
    }
    return true;
}

// The tree keeps its own copy of the coordinates and permutes only the point numbers in order. xs
// and ys must have the same length, since n comes from xs and indexes both.
void kdTreeBuild(KdTree& tree, std::span<const double> xs, std::span<const double> ys) {
    tree.xs.assign(xs.begin(), xs.end());
    tree.ys.assign(ys.begin(), ys.end());
    const int64_t n = int64_t(tree.xs.size());
    tree.order.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i) tree.order[size_t(i)] = i;
    tree.splitAxis.assign(size_t(n), 0);
    kdTreeSplit(tree, 0, n, 0);
}

// Arranges order[start, end) so that the middle position holds the node and the halves around it
// hold the subtrees. The left half is handled by recursion and the right half by the loop, so the
// recursion depth grows only with the logarithm of the point count.
void kdTreeSplit(KdTree& tree, int64_t start, int64_t end, int64_t depth) {
    while (end - start >= 2) {
        double minX = kFarStart, maxX = -kFarStart, minY = kFarStart, maxY = -kFarStart;
        for (int64_t i = start; i < end; ++i) {
            const int64_t p = tree.order[size_t(i)];
            const double x = tree.xs[size_t(p)], y = tree.ys[size_t(p)];
            if (x < minX) minX = x;
            if (x > maxX) maxX = x;
            if (y < minY) minY = y;
            if (y > maxY) maxY = y;
        }
        // Split on the axis of the larger spread; equal spreads split on x.
        const uint8_t axis = (maxY - minY > maxX - minX) ? kSplitY : kSplitX;
        const DoubleArray& coord = axis == kSplitY ? tree.ys : tree.xs;
        auto at = [&](int64_t position) { return coord[size_t(tree.order[size_t(position)])]; };
        // kdTreeNearest computes the node position with the same formula, so the two must change
        // together. For [0, 5) the node is at 2, with subtrees [0, 2) and [3, 5).
        const int64_t pos = start + (end - start) / 2;
        // Selection of the middle element by Hoare partitions.
        int64_t a = start, b = end;
        while (b - a >= 2) {
            // The pivot is held by value because the swaps below may move the element it came
            // from. Both scans stop at values equal to the pivot, which keeps them inside the
            // range without a bounds test.
            const double pivot = at(a + (b - a) / 2);
            int64_t i = a, j = b - 1;
            do {
                while (at(i) < pivot) ++i;
                while (at(j) > pivot) --j;
                if (i <= j) {
                    std::swap(tree.order[size_t(i)], tree.order[size_t(j)]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // After a partition, a..j holds values up to the pivot and i..b-1 values from the
            // pivot on. The search continues in the part that holds pos; when pos lies between j
            // and i, its element is already in place.
            if (j >= pos) b = j + 1;
            else if (i <= pos) a = i;
            else break;
        }
        // Coordinates equal to the node's may sit on either side of it, so a search must not
        // assume that the left side is strictly smaller.
        tree.splitAxis[size_t(pos)] = axis;
        kdTreeSplit(tree, start, pos, depth + 1);
        start = pos + 1;
    }
    if (end - start == 1) tree.splitAxis[size_t(start)] = kLeaf;
}

// Descends into the side of the split that holds the query first, so that bestDist shrinks early
// and the other side can often be skipped. A query with a NaN coordinate fails both comparisons
// and leaves bestIndex as it was.
void kdTreeNearest(const KdTree& tree, int64_t lo, int64_t hi, double qx, double qy, int64_t& bestIndex,
                   double& bestDist) {
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        const int64_t p = tree.order[size_t(mid)];
        const double dx = tree.xs[size_t(p)] - qx, dy = tree.ys[size_t(p)] - qy;
        const double d = dx * dx + dy * dy;
        // Equally near points go to the lower point number.
        if (bestDist > d || (d == bestDist && p < bestIndex)) {
            bestDist = d;
            bestIndex = p;
        }
        if (hi - lo == 1) return;
        const double diff = tree.splitAxis[size_t(mid)] == kSplitX ? qx - tree.xs[size_t(p)] : qy - tree.ys[size_t(p)];
        // The far side is skipped only when the squared distance to the split line is greater than
        // bestDist: a diff of 3 gives 9 and skips it at bestDist 4. At equality it is still
        // searched, since an equally near point with a lower number may be there.
        if (!(diff < 0.0)) {
            kdTreeNearest(tree, mid + 1, hi, qx, qy, bestIndex, bestDist);
            if (diff * diff > bestDist) return;
            hi = mid;
        } else {
            kdTreeNearest(tree, lo, mid, qx, qy, bestIndex, bestDist);
            if (diff * diff > bestDist) return;
            lo = mid + 1;
        }
    }
}

// The weight at distance m is exp(-m * m / 162), so the outermost taps, m = 36, are down to
// exp(-8), about 0.0003, of the centre. Dividing by the sum keeps a constant map unchanged by the
// filter.
DoubleArray galacticGaussianKernel() {
    DoubleArray w(size_t(2 * kKernelHalfWidth + 1));
    double sum = 0.0;
    for (int64_t m = -kKernelHalfWidth; m <= kKernelHalfWidth; ++m) {
        w[size_t(m + kKernelHalfWidth)] = std::exp(double(m * m) * kKernelExponentFactor);
        sum += w[size_t(m + kKernelHalfWidth)];
    }
    for (double& v : w) v /= sum;
    return w;
}

void convolveLine(double* line, int64_t n, int64_t stride, const DoubleArray& kernel, DoubleArray& scratch) {
    // An empty line must stop here, because the mirroring below takes a remainder by 2 * n.
    if (n <= 0) return;
    scratch.resize(size_t(n));
    // The line is copied first, since results are written in place and later values still need the
    // unfiltered neighbours.
    for (int64_t j = 0; j < n; ++j) scratch[size_t(j)] = line[j * stride];
    const double* w = kernel.data() + kKernelHalfWidth;  // w[m] for m = -36..36
    // The line continues mirrored, the edge value repeated.
    auto ref = [n](int64_t k) {
        // The mirrored line repeats every 2 * n values, so this also works for lines shorter than
        // the kernel. With n = 4, k = -1 becomes 7 and reads value 0, while k = 4 reads value 3
        // and k = 5 reads value 2.
        int64_t e = k % (2 * n);
        if (e < 0) e += 2 * n;
        return e < n ? e : 2 * n - 1 - e;
    };
    for (int64_t j = 0; j < n; ++j) {
        double acc = w[0] * scratch[size_t(j)];
        for (int64_t l = 1; l <= kKernelHalfWidth; ++l)
            acc += w[-l] * scratch[size_t(ref(j - l))] + w[l] * scratch[size_t(ref(j + l))];
        line[j * stride] = acc;
    }
}

DoubleArray interpolateGalactic(const GalacticCells& cells, const ByteArray& mask, double maskValue,
                                std::span<const double> x, std::span<const double> y, GalacticFilterStats& stats) {
    const size_t count = std::min(x.size(), y.size());
    DoubleArray zi(count, kNaN);
    const int64_t n = int64_t(cells.galacticPower.size());
    if (n > 0) {
        KdTree tree;
        kdTreeBuild(tree, cells.galacticGLonHalfDeg, cells.galacticGLatHalfDeg);
        // Every query is answered alone, so pieces of them run on helper threads.
        const int64_t pieces = (int64_t(count) + kQueriesPerPiece - 1) / kQueriesPerPiece;
        // A full grid of 260,281 queries makes 32 pieces, the last one with 6,329. Each piece
        // writes its own range of zi and only reads the tree, so no lock is needed.
        qv::runPieces(pieces, qv::helperThreadCount(), [&](int64_t piece) {
            const size_t end = std::min(count, size_t((piece + 1) * kQueriesPerPiece));
            for (size_t i = size_t(piece * kQueriesPerPiece); i < end; ++i) {
                int64_t best = -1;
                double bestDist = kFarStart;
                kdTreeNearest(tree, 0, n, x[i], y[i], best, bestDist);
                if (best >= 0) zi[i] = cells.galacticPower[size_t(best)];
            }
        });
    }
    stats.beforeMax = nanMaxOf(zi);
    stats.beforeMin = nanMinOf(zi);
    // The filter relies on the row-major layout of the full grid; a query set of another size gets
    // plain nearest-cell values.
    if (n > 0 && int64_t(zi.size()) == kGalacticCells) {
        const DoubleArray kernel = galacticGaussianKernel();
        // Every column, then every row, is filtered alone: pieces of lines
        // run on helper threads, each piece with its own scratch line.
        const int32_t threads = qv::helperThreadCount();
        // lineStart is the distance between the first values of neighbouring lines, stride the
        // distance between values within a line.
        auto filterLines = [&](int64_t lines, int64_t lineStart, int64_t length, int64_t stride) {
            qv::runPieces((lines + kLinesPerPiece - 1) / kLinesPerPiece, threads, [&](int64_t piece) {
                DoubleArray scratch;
                const int64_t end = std::min(lines, (piece + 1) * kLinesPerPiece);
                for (int64_t k = piece * kLinesPerPiece; k < end; ++k)
                    convolveLine(zi.data() + k * lineStart, length, stride, kernel, scratch);
            });
        };
        // A two-dimensional Gaussian splits into a pass over columns and one over rows. The row
        // pass reads what the column pass wrote, so all column pieces must be finished before it
        // starts.
        filterLines(kGalacticColumns, 1, kGalacticRows, kGalacticColumns);
        filterLines(kGalacticRows, kGalacticColumns, kGalacticColumns, 1);
    }
    stats.afterMax = nanMaxOf(zi);
    stats.afterMin = nanMinOf(zi);
    // Masking comes last, so that blanked cells do not bleed into their neighbours through the
    // filter and the minimum is that of the filtered map.
    if (!mask.empty() && !zi.empty()) {
        double fill = maskValue;
        if (maskValue == kMaskValueNan) fill = kNaN;
        else if (maskValue == kMaskValueMinimum) fill = stats.afterMin;
        const size_t limit = std::min(mask.size(), zi.size());
        for (size_t i = 0; i < limit; ++i)
            if (mask[i] != 0) zi[i] = fill;
    }
    return zi;
}

void printGalacticFilterStats(const GalacticFilterStats& stats) {
    qv::printOut("                         before filter np.nanmax(zi) = %s\n"
                 "                         before filter np.nanmin(zi) = %s\n",
                 qv::formatFloatRepr(stats.beforeMax).c_str(), qv::formatFloatRepr(stats.beforeMin).c_str());
    qv::printOut("                         after  filter np.nanmax(zi) = %s\n"
                 "                         after  filter np.nanmin(zi) = %s\n",
                 qv::formatFloatRepr(stats.afterMax).c_str(), qv::formatFloatRepr(stats.afterMin).c_str());
}

// Returns a reference to the grid held in the state, so callers must not alter it. A first call
// before the cells are binned would keep an all-NaN grid for the rest of the run.
const DoubleArray& galacticGridOnPlainMesh(const SkyMapperSettings& settings, SkyState& state) {
    GalacticCells& cells = state.galactic;
    if (!cells.gridReady) {
        DoubleArray meshX, meshY;
        newGrid(kGalacticColumns, 0.0, meshX, meshY);
        cells.grid = interpolateGalactic(cells, cells.mask, settings.qvTalvMaskValue, meshX, meshY, cells.gridStats);
        cells.gridReady = true;
    }
    printGalacticFilterStats(cells.gridStats);
    return cells.grid;
}

}  // namespace qvtalv
