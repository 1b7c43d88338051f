// Figure model: defaults, builders and data limits.
#include "plot/figure.h"

#include <cmath>

namespace qv {

void initAxes(Axes& axes) { axes = Axes(); }

LineSeries newLineSeries(const DoubleArray& y, const char* colorName) {
    LineSeries series;
    series.y = y;
    series.color = colorByName(colorName);
    return series;
}

LineSeries newLineSeriesXY(const DoubleArray& x, const DoubleArray& y, const char* colorName, double widthPt) {
    LineSeries series = newLineSeries(y, colorName);
    series.x = x;
    series.lineWidth = widthPt * 4.166666666666667;
    return series;
}

HeatImage newHeatImage(int32_t nx, int32_t ny, const DoubleArray& values, double x0, double x1, double y0,
                       double y1, double vMin, double vMax) {
    return newHeatImage(nx, ny, DoubleArray(values), x0, x1, y0, y1, vMin, vMax);
}

HeatImage newHeatImage(int32_t nx, int32_t ny, DoubleArray&& values, double x0, double x1, double y0, double y1,
                       double vMin, double vMax) {
    HeatImage image;
    image.nx = nx;
    image.ny = ny;
    image.values = std::move(values);
    image.x0 = x0;
    image.x1 = x1;
    image.y0 = y0;
    image.y1 = y1;
    image.vMin = vMin;
    image.vMax = vMax;
    return image;
}

void addTextLabel(Axes& axes, double x, double y, const String& text) {
    TextLabel label;
    label.x = x;
    label.y = y;
    label.text = text;
    axes.texts.push_back(std::move(label));
}

void addScatterSeries(Axes& axes, const ScatterSeries& series) { addScatterSeries(axes, ScatterSeries(series)); }

void addScatterSeries(Axes& axes, ScatterSeries&& series) {
    axes.scatters.push_back(std::move(series));
    axes.drawOrder.push_back(-int32_t(axes.scatters.size()));
}

void addContourSet(Axes& axes, const ContourSet& set) { addContourSet(axes, ContourSet(set)); }

void addContourSet(Axes& axes, ContourSet&& set) {
    const bool filled = !set.asLines;
    axes.contours.push_back(std::move(set));
    if (filled) axes.drawOrder.push_back(int32_t(axes.contours.size() - 1));
}

void setTicks(Axes& axes, bool isX, const DoubleArray& positions, const StringList& labels) {
    double& lo = isX ? axes.xMin : axes.yMin;
    double& hi = isX ? axes.xMax : axes.yMax;
    if (!positions.empty()) {
        double pmin = positions[0], pmax = positions[0];
        for (double p : positions) {
            pmin = std::fmin(pmin, p);
            pmax = std::fmax(pmax, p);
        }
        if (lo < hi) {
            lo = std::fmin(lo, pmin);
            hi = std::fmax(hi, pmax);
        } else {
            lo = std::fmax(lo, pmax);
            hi = std::fmin(hi, pmin);
        }
    }
    (isX ? axes.xTicksSet : axes.yTicksSet) = 1;
    (isX ? axes.xTicks : axes.yTicks) = positions;
    (isX ? axes.xTickLabels : axes.yTickLabels) = labels;
}

void addAxisLine(Axes& axes, bool horizontal, double value, ColorRgb color, double width) {
    AxisLine line;
    line.horizontal = horizontal;
    line.value = value;
    line.color = color;
    line.width = width;
    axes.refLines.push_back(line);
}

namespace {

// An x range of equal ends widens by 5 % of the value (0.05 round 0), and
// by 1 each way when that still leaves them equal.
void widenEqualX(double& lo, double& hi) {
    if (lo != hi) return;
    lo -= lo == 0.0 ? 0.05 : 0.05 * std::fabs(lo);
    hi += hi == 0.0 ? 0.05 : 0.05 * std::fabs(hi);
    if (lo == hi) {
        lo -= 1.0;
        hi += 1.0;
    }
}

// A y range of equal ends widens likewise (0.055 round 0); a span that is
// still zero widens to +-1 as for x.
void widenEqualY(double& lo, double& hi) {
    if (lo != hi) return;
    const double d = lo == 0.0 ? 0.055 : 0.05 * std::fabs(lo);
    lo -= d;
    hi += d;
    if (lo == hi) {
        lo -= 1.0;
        hi += 1.0;
    }
}

}  // namespace

// One axis: fixed limits only widen when they are equal; data limits
// widen the same way and then, without images, get a 5 % margin each side.
static void settleAxisLimits(bool fixed, double& axisMin, double& axisMax, double lo, double hi, bool margin,
                             void (*widenEqual)(double&, double&)) {
    if (fixed) {
        widenEqual(axisMin, axisMax);
        return;
    }
    widenEqual(lo, hi);
    if (margin) {
        const double d = 0.05 * (hi - lo);
        lo -= d;
        hi += d;
    }
    axisMin = lo;
    axisMax = hi;
}

void dataLimits(Axes& axes) {
    double xlo = 1e300, ylo = 1e300, xhi = -1e300, yhi = -1e300;
    bool found = false;
    for (const LineSeries& s : axes.lines) {
        const size_t n = s.x.empty() ? s.y.size() : std::min(s.x.size(), s.y.size());  // a longer y is cut to x
        for (size_t j = 0; j < n; ++j) {
            const double x = s.x.empty() ? double(j) : s.x[j];
            const double y = s.y[j];
            if (!std::isfinite(x) || !std::isfinite(y)) continue;  // non-finite points are skipped
            if (x < xlo) xlo = x;
            if (x > xhi) xhi = x;
            if (y < ylo) ylo = y;
            if (y > yhi) yhi = y;
            found = true;
        }
    }
    for (const HeatImage& im : axes.images) {
        const double ax = std::fmin(im.x0, im.x1), bx = std::fmax(im.x0, im.x1);
        const double ay = std::fmin(im.y0, im.y1), by = std::fmax(im.y0, im.y1);
        if (std::isfinite(ax) && ax < xlo) xlo = ax;
        if (std::isfinite(bx) && bx > xhi) xhi = bx;
        if (std::isfinite(ay) && ay < ylo) ylo = ay;
        if (std::isfinite(by) && by > yhi) yhi = by;
        found = true;
    }
    // An image with only non-finite extents leaves an axis unset: take 0..1 there.
    if (!found || xlo > xhi) {
        xlo = 0.0;
        xhi = 1.0;
    }
    if (!found || ylo > yhi) {
        ylo = 0.0;
        yhi = 1.0;
    }
    const bool margin = axes.images.empty();
    // Fixed limits that are not finite count as not set.
    const bool xFixed = axes.xLimitsSet && std::isfinite(axes.xMin) && std::isfinite(axes.xMax);
    const bool yFixed = axes.yLimitsSet && std::isfinite(axes.yMin) && std::isfinite(axes.yMax);
    settleAxisLimits(xFixed, axes.xMin, axes.xMax, xlo, xhi, margin, widenEqualX);
    settleAxisLimits(yFixed, axes.yMin, axes.yMax, ylo, yhi, margin, widenEqualY);}

}  // namespace qv
