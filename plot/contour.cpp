// Contour lines (marching squares) and filled level bands (triangles).
#include "plot/contour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// Point at fraction t from (xa, ya) towards (xb, yb).
inline void along(double xa, double ya, double xb, double yb, double t, double& x, double& y) {
    x = xa + (xb - xa) * t;
    y = ya + (yb - ya) * t;
}

// Edge function of the directed edge u -> v at point (x, y): positive on the
// left of the edge as seen on the image (rows downward), zero on it.
inline double edgeValue(double ux, double uy, double vx, double vy, double x, double y) {
    return (y - uy) * (vx - ux) - (x - ux) * (vy - uy);
}

// Whether a pixel centre exactly on the directed edge u -> v belongs to the
// triangle: only for edges going up, or level edges going right, so that of
// two triangles sharing the edge (which run it in opposite directions)
// exactly one takes the pixel.
inline bool ownsEdge(double ux, double uy, double vx, double vy) {
    const double dy = vy - uy;
    return dy < 0.0 || (dy == 0.0 && vx - ux > 0.0);
}

}  // namespace

void contourLevelSegments(std::span<const double> px, std::span<const double> py, std::span<const double> z,
                          int32_t nx, int32_t ny, double level, std::vector<ContourSegment>& out) {
    if (nx < 2 || ny < 2) return;
    const size_t need = size_t(nx) * size_t(ny);
    if (px.size() < need || py.size() < need || z.size() < need) return;
    const double v = level;
    for (int64_t k = 1; k < ny; ++k) {
        for (int64_t l = 1; l < nx; ++l) {
            // Corners c0 (k-1, l-1), c1 (k-1, l), c2 (k, l), c3 (k, l-1).
            const size_t i0 = size_t((k - 1) * nx + (l - 1)), i1 = i0 + 1;
            const size_t i2 = size_t(k * nx + l), i3 = i2 - 1;
            const double z0 = z[i0], z1 = z[i1], z2 = z[i2], z3 = z[i3];
            if (std::isnan(z0) || std::isnan(z1) || std::isnan(z2) || std::isnan(z3)) continue;
            const int c = (v < z0 ? 1 : 0) | (v < z1 ? 2 : 0) | (v < z2 ? 4 : 0) | (v < z3 ? 8 : 0);
            if (c == 0 || c == 15) continue;
            // Crossing points on the four sides (only the crossed ones are used,
            // so no division by a zero difference is ever taken).
            auto e01 = [&](double& x, double& y) { along(px[i0], py[i0], px[i1], py[i1], (v - z0) / (z1 - z0), x, y); };
            auto e12 = [&](double& x, double& y) { along(px[i1], py[i1], px[i2], py[i2], (v - z1) / (z2 - z1), x, y); };
            auto e23 = [&](double& x, double& y) { along(px[i2], py[i2], px[i3], py[i3], (v - z2) / (z3 - z2), x, y); };
            auto e30 = [&](double& x, double& y) { along(px[i3], py[i3], px[i0], py[i0], (v - z3) / (z0 - z3), x, y); };
            auto segment = [&](auto&& ea, auto&& eb) {
                ContourSegment s;
                ea(s.xa, s.ya);
                eb(s.xb, s.yb);
                out.push_back(s);
            };
            switch (c) {
                case 1: case 14: segment(e30, e01); break;
                case 2: case 13: segment(e01, e12); break;
                case 3: case 12: segment(e30, e12); break;
                case 4: case 11: segment(e12, e23); break;
                case 6: case 9: segment(e01, e23); break;
                case 7: case 8: segment(e23, e30); break;
                default: {
                    // Saddle (5 or 10): the cell's mean decides which corners join.
                    const double centre = (z0 + z1 + z2 + z3) / 4.0;
                    if ((c == 5) != (v < centre)) {
                        segment(e30, e01);
                        segment(e12, e23);
                    } else {
                        segment(e01, e12);
                        segment(e23, e30);
                    }
                    break;
                }
            }
        }
    }
}

std::vector<ColorRgb> contourBandColors(std::span<const double> levels) {
    std::vector<ColorRgb> colors;
    if (levels.size() < 2) return colors;
    const size_t n = levels.size();
    double span = levels[n - 1] - levels[0];
    if (!(span > 0.0)) span = 1.0;
    colors.reserve(n - 1);
    for (size_t j = 0; j + 1 < n; ++j)
        colors.push_back(colorMap(((levels[j] + levels[j + 1]) / 2.0 - levels[0]) / span));  // NaN gives white
    return colors;
}

int32_t contourBandIndex(std::span<const double> levels, double value) {
    const int32_t n = int32_t(levels.size());
    if (n < 2 || value < levels[0]) return 0;
    if (value >= levels[size_t(n - 1)]) return n - 2;
    // Bisection keeping levels[lo] <= value < levels[hi] for ascending levels;
    // any other order still ends with an index of a band.
    int32_t lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (levels[size_t(mid)] <= value)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

namespace {

// True when the levels hold no NaN and never decrease: the band of a value
// then never falls as the value grows, which the band search of a triangle
// relies on.
bool levelsAscending(std::span<const double> levels) {
    for (size_t j = 0; j < levels.size(); ++j) {
        if (std::isnan(levels[j])) return false;
        if (j > 0 && levels[j] < levels[j - 1]) return false;
    }
    return true;
}

// The largest j in first..last with levels[j] <= value, or first when none.
inline int32_t bandWithin(const double* levels, int32_t first, int32_t last, double value) {
    while (first < last) {
        const int32_t mid = first + (last - first + 1) / 2;
        if (levels[mid] <= value)
            first = mid;
        else
            last = mid - 1;
    }
    return first;
}

// fillContourTriangle with the levels' order known. For ascending levels the
// bands of the corner values bound the bands inside the triangle, so each
// pixel whose value lies within the corners' bands (all of them but for
// rounding) searches only those; the others search every level. Every pixel
// gets the band contourBandIndex gives.
void fillTriangleBands(Canvas& canvas, ContourVertex a, ContourVertex b, ContourVertex c,
                       std::span<const double> levels, std::span<const ColorRgb> bandColors, const PixelClip& clip,
                       bool ascending, int32_t bandLow, int32_t bandHigh) {
    if (levels.size() < 2 || bandColors.size() + 1 < levels.size()) return;
    double area = (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y);
    // Zero, NaN or (from coordinates far beyond any canvas) infinite: nothing.
    if (!std::isfinite(area) || area == 0.0) return;
    if (area < 0.0) {
        std::swap(b, c);
        area = -area;
    }
    const ContourVertex& p = b;
    const ContourVertex& q = c;
    // Pixel bounds, computed in double and clamped before conversion.
    const double lowY = std::min({a.y, p.y, q.y}), highY = std::max({a.y, p.y, q.y});
    const double lowX = std::min({a.x, p.x, q.x}), highX = std::max({a.x, p.x, q.x});
    const int64_t rowBegin = std::max<int64_t>({pixelFloor(lowY), clip.minY, 0});
    const int64_t rowEnd = std::min<int64_t>({pixelCeil(highY), clip.maxY, canvas.height});
    const int64_t colBegin = std::max<int64_t>({pixelFloor(lowX), clip.minX, 0});
    const int64_t colEnd = std::min<int64_t>({pixelCeil(highX), clip.maxX, canvas.width});
    if (rowBegin >= rowEnd || colBegin >= colEnd) return;
    const bool ownAP = ownsEdge(a.x, a.y, p.x, p.y);
    const bool ownPQ = ownsEdge(p.x, p.y, q.x, q.y);
    const bool ownQA = ownsEdge(q.x, q.y, a.x, a.y);

    const double* level = levels.data();
    const int32_t lastBand = int32_t(levels.size()) - 2;
    // bandLow..bandHigh: the bands of the smallest and largest corner value
    // (0 and lastBand when not known). A value at or above level[bandLow] (or
    // any value when bandLow is 0) and below level[bandHigh + 1] (or any when
    // bandHigh is the last band) has its band in bandLow..bandHigh.
    if (!ascending || bandLow < 0 || bandHigh > lastBand || bandLow > bandHigh) {
        bandLow = 0;
        bandHigh = lastBand;
    }
    const double floorValue = bandLow > 0 ? level[bandLow] : -std::numeric_limits<double>::infinity();
    const bool topOpen = bandHigh == lastBand;
    const double ceilingValue = topOpen ? 0.0 : level[bandHigh + 1];
    auto bandOf = [&](double value) {
        if (ascending && value >= floorValue && (topOpen || value < ceilingValue))
            return bandWithin(level, bandLow, bandHigh, value);
        return contourBandIndex(levels, value);
    };
    // One band for the whole triangle when every value computed inside it is
    // sure to stay within that band: each pixel then takes the band's colour
    // without its value being computed. A pixel's value is a weighted mean of
    // the corner values whose weights (edge values over the area) are not
    // negative and sum to 1 + d, plus the rounding of the mean itself. With S
    // the larger side of the box the pixels and corners lie in, each edge
    // value and the area are off by at most 8.01 u S^2 (u = 2^-53), so
    // |d| <= 32.04 u S^2 / area, taken twice over as dMax; the value then lies
    // within M (|d| + 4.01 u (1 + |d|)) of the corners' range, M the largest
    // corner magnitude, which the margin below exceeds.
    bool oneBand = false;
    if (bandLow == bandHigh && ascending && std::isfinite(a.z) && std::isfinite(p.z) && std::isfinite(q.z)) {
        constexpr double kUnit = 0x1p-53;
        const double side = std::max(highX - lowX, highY - lowY) + 1.0;
        const double dMax = 64.0 * kUnit * side * side / area;
        const double largest = std::max({std::fabs(a.z), std::fabs(p.z), std::fabs(q.z)});
        // Bounded sides and values keep every product and sum of the value finite.
        if (dMax <= 1e-3 && side <= 1e30 && largest <= 1e150) {
            const double margin = largest * (2.0 * dMax + 8.0 * kUnit);
            const double zLow = std::min({a.z, p.z, q.z}) - margin;
            const double zHigh = std::max({a.z, p.z, q.z}) + margin;
            oneBand = (bandLow == 0 || zLow >= level[bandLow]) && (topOpen || zHigh < ceilingValue);
        }
    }
    const ColorRgb bandColor = bandColors[size_t(bandLow)];

    // Whether the centre of pixel col on the row at y is in the triangle: every
    // edge value positive, or zero on an edge the triangle owns (NaN never).
    // One comparison per edge: e > -(smallest subnormal) holds exactly when
    // e >= 0, as the build keeps subnormal numbers (no flush to zero).
    constexpr double kBelowZero = -std::numeric_limits<double>::denorm_min();
    const double tAP = ownAP ? kBelowZero : 0.0;
    const double tPQ = ownPQ ? kBelowZero : 0.0;
    const double tQA = ownQA ? kBelowZero : 0.0;
    auto insideAt = [&](int64_t col, double y) {
        const double x = double(col) + 0.5;
        return edgeValue(a.x, a.y, p.x, p.y, x, y) > tAP && edgeValue(p.x, p.y, q.x, q.y, x, y) > tPQ &&
               edgeValue(q.x, q.y, a.x, a.y, x, y) > tQA;
    };

    int64_t setMinX = colEnd, setMaxX = -1, setMinY = rowEnd, setMaxY = -1;
    // The box of the pixels set, grown by the columns first..last of a row.
    auto noteSet = [&](int64_t first, int64_t last, int64_t row) {
        setMinX = std::min(setMinX, first);
        setMaxX = std::max(setMaxX, last);
        setMinY = std::min(setMinY, row);
        setMaxY = std::max(setMaxY, row);
    };
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        const double y = double(row) + 0.5;
        // Along a row each edge value changes monotonically, so the pixels
        // inside form one run, start..end, which ends at the first pixel past it.
        int64_t start = colBegin;
        while (start < colEnd && !insideAt(start, y)) ++start;
        if (start == colEnd) continue;
        int64_t end = start;
        while (end + 1 < colEnd && insideAt(end + 1, y)) ++end;

        float* px = canvas.rgb.data() + (size_t(row) * size_t(canvas.width) + size_t(start)) * 3;
        if (oneBand) {
            for (int64_t col = start; col <= end; ++col, px += 3) {
                px[0] = bandColor.r;
                px[1] = bandColor.g;
                px[2] = bandColor.b;
            }
            noteSet(start, end, row);
            continue;
        }
        for (int64_t col = start; col <= end; ++col, px += 3) {
            const double x = double(col) + 0.5;
            const double eAP = edgeValue(a.x, a.y, p.x, p.y, x, y);
            const double ePQ = edgeValue(p.x, p.y, q.x, q.y, x, y);
            const double eQA = edgeValue(q.x, q.y, a.x, a.y, x, y);
            const double value = (ePQ * a.z + eQA * p.z + eAP * q.z) / area;
            if (std::isnan(value)) continue;  // only from infinite corner values
            const ColorRgb color = bandColors[size_t(bandOf(value))];
            px[0] = color.r;
            px[1] = color.g;
            px[2] = color.b;
            noteSet(col, col, row);
        }
    }
    if (setMaxX >= 0) {
        markInkBox(canvas, int32_t(setMinX), int32_t(setMinY), int32_t(setMaxX), int32_t(setMaxY));
    }
}

}  // namespace

void fillContourTriangle(Canvas& canvas, ContourVertex a, ContourVertex b, ContourVertex c,
                         std::span<const double> levels, std::span<const ColorRgb> bandColors,
                         const PixelClip& clip) {
    const bool ascending = levelsAscending(levels);
    int32_t bandLow = 0, bandHigh = int32_t(levels.size()) - 2;
    if (ascending && !std::isnan(a.z) && !std::isnan(b.z) && !std::isnan(c.z)) {
        bandLow = contourBandIndex(levels, std::min({a.z, b.z, c.z}));
        bandHigh = contourBandIndex(levels, std::max({a.z, b.z, c.z}));
    }
    fillTriangleBands(canvas, a, b, c, levels, bandColors, clip, ascending, bandLow, bandHigh);
}

void drawContours(Canvas& canvas, const ContourSet& set, const AxesMapping& map, const PixelClip& clip) {
    if (set.nx < 1 || set.ny < 1) return;
    const size_t count = size_t(set.nx) * size_t(set.ny);
    if (set.x.size() < count || set.y.size() < count || set.z.size() < count) return;
    // Every node in canvas pixels, once.
    DoubleArray px(count), py(count);
    for (size_t i = 0; i < count; ++i) {
        px[i] = map.px(set.x[i]);
        py[i] = map.py(set.y[i]);
    }

    if (set.asLines) {
        std::vector<ContourSegment> segments;
        for (double level : set.levels) {
            segments.clear();
            contourLevelSegments(px, py, set.z, set.nx, set.ny, level, segments);
            for (const ContourSegment& s : segments) drawThickLine(canvas, s.xa, s.ya, s.xb, s.yb, set.lineWidth);
        }
        // One blend for the whole set: crossing lines of one set do not darken.
        blendClipped(canvas, set.color, clip);
        return;
    }

    if (set.levels.size() < 2) return;
    const std::vector<ColorRgb> colors = contourBandColors(set.levels);
    // With ascending levels the band of every node, once: a triangle's
    // bands then run from its lowest corner's to its highest corner's.
    const bool ascending = levelsAscending(set.levels);
    std::vector<int32_t> nodeBand(ascending ? count : 0);
    for (size_t i = 0; i < nodeBand.size(); ++i)
        nodeBand[i] = std::isnan(set.z[i]) ? 0 : contourBandIndex(set.levels, set.z[i]);
    struct Corner {
        ContourVertex v;
        int32_t band;
    };
    auto fill = [&](const Corner& u, const Corner& v, const Corner& w) {
        fillTriangleBands(canvas, u.v, v.v, w.v, set.levels, colors, clip, ascending,
                          std::min({u.band, v.band, w.band}), std::max({u.band, v.band, w.band}));
    };
    const int64_t nx = set.nx;
    auto vertex = [&](int64_t k, int64_t l, Corner& c) {
        const size_t i = size_t(k * nx + l);
        c.v = {px[i], py[i], set.z[i]};
        c.band = ascending ? nodeBand[i] : -1;
        return !(std::isnan(c.v.x) || std::isnan(c.v.y) || std::isnan(c.v.z));
    };
    for (int64_t k = 1; k < set.ny; ++k) {
        for (int64_t l = 0; l + 1 < nx; ++l) {
            Corner a, b, c, d;
            const bool va = vertex(k - 1, l, a), vb = vertex(k - 1, l + 1, b);
            const bool vc = vertex(k, l, c), vd = vertex(k, l + 1, d);
            const int valid = int(va) + int(vb) + int(vc) + int(vd);
            if (valid == 4) {
                fill(a, b, d);
                fill(a, d, c);
            } else if (valid == 3) {
                if (!va) fill(b, c, d);
                if (!vb) fill(a, c, d);
                if (!vc) fill(a, b, d);
                if (!vd) fill(a, b, c);
            }
        }
    }
}

}  // namespace qv
