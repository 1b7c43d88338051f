// Scatter series.
#include "plot/scatter.h"

#include <cmath>
#include <limits>

#include "plot/shapes.h"

namespace qv {

namespace {

// Builds scatter series and paints them through the canvas's coverage buffer. The two constructors
// settle colour range and marker size in pixels up front, so drawing only maps points, culls them
// and paints. Whether c is empty selects the mode: with values, each marker is blended before the
// next is covered; without, all markers gather in the coverage and one blend at the end paints
// them.
constexpr double kScatterCullMargin = 40.0;  // px beyond the clip box where markers are still drawn

}  // namespace

ScatterSeries newScatterSeries(const DoubleArray& x, const DoubleArray& y, const DoubleArray& c, double s,
                               int32_t marker) {
    ScatterSeries series;
    series.x = x;
    series.y = y;
    series.c = c;
    series.cMin = std::numeric_limits<double>::infinity();
    series.cMax = -std::numeric_limits<double>::infinity();
    for (double v : c) {
        // fmin and fmax skip a NaN operand, so it needs its own test; stopping here keeps later
        // values from replacing the NaN limits.
        if (std::isnan(v)) {
            series.cMin = series.cMax = v;
            break;
        }
        series.cMin = std::fmin(series.cMin, v);
        series.cMax = std::fmax(series.cMax, v);
    }
    series.markerKind = marker;
    const double r = std::sqrt(s);
    // With s = 16, r is 4: a bar is 4 pt high, a disc 4 * 0.5 + 1.5 = 3.5 pt across.
    series.markerSize = marker == 3 ? r * kPxPerPt : (r * 0.5 + 1.5) * kPxPerPt;
    return series;
}

ScatterSeries newScatterSeriesColor(const DoubleArray& x, const DoubleArray& y, double s, double e,
                                    const char* colorName) {
    ScatterSeries series;
    series.x = x;
    series.y = y;
    // c stays empty, which is what makes drawScatterSeries use this colour.
    series.color = colorByName(colorName);
    series.markerSize = (std::sqrt(s) * 0.5 + e) * kPxPerPt;
    return series;
}

void drawScatterSeries(Canvas& canvas, const ScatterSeries& series, const AxesMapping& map, const PixelClip& clip) {
    const bool byValue = !series.c.empty();
    // When all values are equal, the divisor 1 avoids 0 / 0 and every marker takes colour 0.
    const double range = series.cMax - series.cMin > 0.0 ? series.cMax - series.cMin : 1.0;
    const double cullLeft = std::floor(map.left) - kScatterCullMargin;
    const double cullRight = std::ceil(map.right) + kScatterCullMargin;
    const double cullTop = std::floor(map.top) - kScatterCullMargin;
    const double cullBottom = std::ceil(map.bottom) + kScatterCullMargin;
    const size_t n = series.x.size();
    for (size_t i = 0; i < n; ++i) {
        if (i >= series.y.size() || (byValue && i >= series.c.size())) break;
        const double px = map.px(series.x[i]), py = map.py(series.y[i]);
        // NaN fails every comparison, so the cull test below would let it through.
        if (!std::isfinite(px) || !std::isfinite(py)) continue;
        if (px < cullLeft || px > cullRight || py < cullTop || py > cullBottom) continue;
        if (series.markerKind == 3) {
            const double halfW = series.barWidth / 2.0, halfH = series.markerSize / 2.0;
            // A bar of its own colour on a canvas holding no coverage is
            // painted straight away (the same pixels as cover and blend).
            if (byValue && (canvas.covMaxX < 0 || canvas.covMaxY < 0)) {
                blendRectAlone(canvas, px - halfW, py - halfH, px + halfW, py + halfH,
                               colorMap((series.c[i] - series.cMin) / range), clip.minX, clip.minY, clip.maxX,
                               clip.maxY);
                continue;
            }
            coverRect(canvas, px - halfW, py - halfH, px + halfW, py + halfH);
        } else {
            drawDisc(canvas, px, py, series.markerSize / 2.0);
        }
        if (byValue) blendClipped(canvas, colorMap((series.c[i] - series.cMin) / range), clip);
    }
    // coverRect keeps the larger fraction where bars overlap, so a shared pixel is tinted once.
    if (!byValue) blendClipped(canvas, series.color, clip);
}

}  // namespace qv
