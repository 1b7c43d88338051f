// Figure rendering and the colour bar.
#include "plot/render.h"

#include <algorithm>
#include <cmath>

#include "plot/fonts.h"

namespace qv {

namespace {

constexpr uint32_t kLabelFont = 0;  // tick labels, axis labels, offset texts, free texts
constexpr uint32_t kTitleFont = 1;
constexpr double kGivenTickSlack = 1e-9;  // given ticks kept this far (times the span) beyond the limits
constexpr double kAutoTickSlack = 1e-10;  // automatic ticks likewise
constexpr double kBarTickSlack = 1e-9;    // colour-bar ticks likewise
constexpr double kSegmentCullMargin = 20.0;  // px beyond the box where segments stop costing
constexpr double kMarkerMargin = 30.0;       // px beyond the box where markers are still drawn
constexpr double kMinPointMove = 0.3;        // px a line point must move to be drawn
constexpr double kXOffsetTextGap = 4.0;      // px below the x tick labels
constexpr double kYOffsetTextGap = 8.0;      // px above the box
constexpr double kBarOffsetTextGap = 6.0;    // px above the colour bar
constexpr double kColorBarStart = 0.85;      // bar left edge, fraction of the box width
constexpr double kColorBarHeightPerWidth = 20.0;  // the bar is the box height / 20 wide

const ColorRgb kBlack{0.0f, 0.0f, 0.0f};
const ColorRgb kGridGrey{float(176.0 / 255.0), float(176.0 / 255.0), float(176.0 / 255.0)};

bool finite2(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// One line blended alone, without a clip.
void strokeLine(Canvas& canvas, double x0, double y0, double x1, double y1, double width, ColorRgb color) {
    drawThickLine(canvas, x0, y0, x1, y1, width);
    blendCoverage(canvas, color);
}

// Text at a canvas position; nothing for an empty text or a non-finite anchor.
void placeText(Canvas& canvas, double x, double y, const String& text, uint32_t font, double angle,
               TextAlignH hAlign, TextAlignV vAlign, LineAlign lines) {
    if (text.empty() || !finite2(x, y)) return;
    drawText(canvas, clampPixel(x), clampPixel(y), text, font, kBlack, angle, hAlign, vAlign, lines);
}

// Data to canvas pixels inside one box.
struct BoxMap {
    AxesBox box;
    double xMin, xMax, yMin, yMax;
    double width() const { return box.right - box.left; }
    double height() const { return box.bottom - box.top; }
    double px(double x) const { return (x - xMin) / (xMax - xMin) * width() + box.left; }
    double py(double y) const { return box.bottom - (y - yMin) / (yMax - yMin) * height(); }
};

// The integer clip box of the data items: floor(left), floor(top) to
// ceil(right), ceil(bottom), both ends included.
struct ClipBox {
    int32_t minX, minY, maxX, maxY;
};

int32_t clipBound(double v, bool up) {
    if (std::isnan(v)) return up ? kNoClipMin : kNoClipMax;  // an empty clip
    return int32_t(up ? pixelCeil(v) : pixelFloor(v));
}

ClipBox clipOf(const AxesBox& b) {
    return {clipBound(b.left, false), clipBound(b.top, false), clipBound(b.right, true), clipBound(b.bottom, true)};
}

void blendClipped(Canvas& canvas, ColorRgb color, const ClipBox& clip) {
    blendCoverage(canvas, color, clip.minX, clip.minY, clip.maxX, clip.maxY);
}

}  // namespace

AxesBox figureAxesBox(const Figure& figure) {
    const double w = figure.width, h = figure.height;
    AxesBox box;
    box.left = figure.left * w + kFigureOriginX;
    box.right = figure.right * w + kFigureOriginX;
    box.top = (1.0 - figure.top) * h + kFigureOriginY;
    box.bottom = (1.0 - figure.bottom) * h + kFigureOriginY;
    return box;
}

AxisTickSet chooseAxisTicks(uint8_t ticksSet, uint8_t hidden, const DoubleArray& given, const StringList& givenLabels,
                            double limitA, double limitB) {
    AxisTickSet set;
    const double lo = std::fmin(limitA, limitB), hi = std::fmax(limitA, limitB), span = hi - lo;
    if (ticksSet != 0) {
        for (size_t i = 0; i < given.size(); ++i) {
            const double v = given[i];
            if (v >= lo - kGivenTickSlack * span && v <= hi + kGivenTickSlack * span) {
                set.values.push_back(v);
                set.labels.push_back(i < givenLabels.size() ? givenLabels[i] : String());
            }
        }
    } else if (hidden == 0) {
        for (double v : niceTicks(lo, hi))
            if (v >= lo - kAutoTickSlack * span && v <= hi + kAutoTickSlack * span) set.values.push_back(v);
        set.format = tickOffsetAndPower(set.values, lo, hi);
        for (double v : set.values) set.labels.push_back(formatTickLabel(v, set.format));
    }
    return set;
}

void drawHeatImage(Canvas& canvas, const HeatImage& image, const Axes& axes, const AxesBox& box) {
    // An image whose grid does not match its size is not drawn.
    if (image.nx < 1 || image.ny < 1 || image.values.size() != size_t(image.nx) * size_t(image.ny)) return;
    if (!std::isfinite(box.left) || !std::isfinite(box.right) || !std::isfinite(box.top) ||
        !std::isfinite(box.bottom))
        return;
    const double boxW = box.right - box.left, boxH = box.bottom - box.top;
    const int64_t r0 = std::max<int64_t>(pixelTrunc(box.top), 0);
    const int64_t r1 = std::min<int64_t>(pixelCeil(box.bottom) - 1, canvas.height - 1);
    const int64_t c0 = std::max<int64_t>(pixelTrunc(box.left), 0);
    const int64_t c1 = std::min<int64_t>(pixelCeil(box.right) - 1, canvas.width - 1);
    const int64_t nx = image.nx, ny = image.ny;
    const double range = image.vMax - image.vMin > 0.0 ? image.vMax - image.vMin : 1.0;
    const double* v = image.values.data();
    for (int64_t r = r0; r <= r1; ++r) {
        const double dataY = axes.yMin + (axes.yMax - axes.yMin) * (box.bottom - (r + 0.5)) / boxH;
        const double fy = (dataY - image.y0) / (image.y1 - image.y0);
        for (int64_t c = c0; c <= c1; ++c) {
            const double dataX = axes.xMin + (axes.xMax - axes.xMin) * (c + 0.5 - box.left) / boxW;
            const double fx = (dataX - image.x0) / (image.x1 - image.x0);
            double value;
            if (image.interpolate == 0) {
                const double gx = fx * double(nx), gy = fy * double(ny);
                if (!(gx >= 0.0 && gx < double(nx) && gy >= 0.0 && gy < double(ny))) continue;
                value = v[int64_t(gy) * nx + int64_t(gx)];
            } else {
                const double gx = fx * double(nx - 1), gy = fy * double(ny - 1);
                if (!(gx >= 0.0 && gx <= double(nx - 1) && gy >= 0.0 && gy <= double(ny - 1))) continue;
                if (nx == 1 || ny == 1) {
                    const int64_t i = std::min<int64_t>(int64_t(gx + 0.5), nx - 1);
                    const int64_t j = std::min<int64_t>(int64_t(gy + 0.5), ny - 1);
                    value = v[j * nx + i];
                } else {
                    const int64_t i = std::clamp<int64_t>(int64_t(gx), 0, nx - 2);
                    const int64_t j = std::clamp<int64_t>(int64_t(gy), 0, ny - 2);
                    const double tx = gx - double(i), ty = gy - double(j);
                    const double* row0 = v + j * nx + i;
                    const double* row1 = row0 + nx;
                    value = (1.0 - tx) * (1.0 - ty) * row0[0] + tx * (1.0 - ty) * row0[1] +
                            (1.0 - tx) * ty * row1[0] + tx * ty * row1[1];
                }
            }
            if (std::isnan(value)) continue;
            double t = (value - image.vMin) / range;
            if (image.levels > 0 && !std::isnan(t)) {
                const double n = image.levels;
                const double k = std::clamp(std::floor(t * n), 0.0, n - 1.0);
                t = (k + 0.5) / n;
            }
            setPixel(canvas, c, r, colorMap(t));
        }
    }
}

void drawLineSeries(Canvas& canvas, const LineSeries& series, const Axes& axes, const AxesBox& box) {
    const BoxMap map{box, axes.xMin, axes.xMax, axes.yMin, axes.yMax};
    const ClipBox clip = clipOf(box);
    // A non-empty x shorter than y draws min(len x, len y) points.
    const size_t n = series.x.empty() ? series.y.size() : std::min(series.x.size(), series.y.size());
    auto pointAt = [&](size_t j, double& px, double& py) {
        const double x = series.x.empty() ? double(j) : series.x[j];
        const double y = series.y[j];
        if (!finite2(x, y)) return false;  // a non-finite point breaks the line like NaN
        px = map.px(x);
        py = map.py(y);
        return finite2(px, py);
    };

    if (series.showLine != 0 && n >= 2) {
        const double cullLeft = std::floor(box.left) - kSegmentCullMargin;
        const double cullRight = std::ceil(box.right) + kSegmentCullMargin;
        const double cullTop = std::floor(box.top) - kSegmentCullMargin;
        const double cullBottom = std::ceil(box.bottom) + kSegmentCullMargin;
        bool havePrev = false;
        double lastX = 0.0, lastY = 0.0;
        for (size_t j = 0; j < n; ++j) {
            double x, y;
            if (!pointAt(j, x, y)) {
                havePrev = false;
                continue;
            }
            if (!havePrev) {
                lastX = x;
                lastY = y;
                havePrev = true;
                continue;
            }
            if (std::fabs(x - lastX) < kMinPointMove && std::fabs(y - lastY) < kMinPointMove) continue;
            const bool culled = (x < cullLeft && lastX < cullLeft) || (x > cullRight && lastX > cullRight) ||
                                (y < cullTop && lastY < cullTop) || (y > cullBottom && lastY > cullBottom);
            if (!culled) drawThickLine(canvas, lastX, lastY, x, y, series.lineWidth);
            lastX = x;
            lastY = y;
        }
        blendClipped(canvas, series.color, clip);
    }

    if (series.markerKind != 0) {
        for (size_t j = 0; j < n; ++j) {
            double x, y;
            if (!pointAt(j, x, y)) continue;
            if (x < box.left - kMarkerMargin || x > box.right + kMarkerMargin || y < box.top - kMarkerMargin ||
                y > box.bottom + kMarkerMargin)
                continue;
            const double size = series.markerSize;
            switch (series.markerKind) {
                case 1: drawDisc(canvas, x, y, size / 2.0); break;
                case 2: drawDisc(canvas, x, y, size / 4.0); break;
                case 3: drawThickLine(canvas, x, y - size / 2.0, x, y + size / 2.0, kMarkerBarWidth); break;
                default: break;
            }
        }
        blendClipped(canvas, series.color, clip);
    }
}

void drawAxisLine(Canvas& canvas, const AxisLine& line, const Axes& axes, const AxesBox& box) {
    const BoxMap map{box, axes.xMin, axes.xMax, axes.yMin, axes.yMax};
    if (line.horizontal != 0) {
        const double p = map.py(line.value);
        if (p >= box.top - 1.0 && p <= box.bottom + 1.0)
            strokeLine(canvas, box.left, p, box.right, p, line.width, line.color);
    } else {
        const double p = map.px(line.value);
        if (p >= box.left - 1.0 && p <= box.right + 1.0)
            strokeLine(canvas, p, box.top, p, box.bottom, line.width, line.color);
    }
}

void drawColorBar(Canvas& canvas, double x0, double y0, double x1, double y1, double vMin, double vMax,
                  int32_t levels) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    // The gradient, one colour per row, top = vMax.
    const int64_t n = pixelTrunc(y1 - y0);
    const int64_t top = pixelTrunc(y0);
    const int64_t c0 = std::max<int64_t>(pixelTrunc(x0), 0);
    const int64_t c1 = std::min<int64_t>(pixelTrunc(x1), canvas.width);
    const int64_t jFirst = std::max<int64_t>(0, -top);
    const int64_t jEnd = std::min<int64_t>(n, int64_t(canvas.height) - top);
    for (int64_t j = jFirst; j < jEnd; ++j) {
        double t = 1.0 - (double(j) + 0.5) / double(n);
        if (levels > 0) t = (std::min(std::floor(t * levels), double(levels) - 1.0) + 0.5) / levels;
        const ColorRgb color = colorMap(t);
        for (int64_t c = c0; c < c1; ++c) setPixel(canvas, c, top + j, color);
    }

    // Without finite ends the gradient stands alone.
    if (!finite2(vMin, vMax)) return;
    // Ticks over the value range.
    const double span = vMax - vMin;
    DoubleArray kept;
    for (double v : niceTicks(vMin, vMax))
        if (v >= vMin - kBarTickSlack * span && v <= vMax + kBarTickSlack * span) kept.push_back(v);
    const TickFormat format = tickOffsetAndPower(kept, vMin, vMax);
    // Tick lines and labels right of the bar (dividing by 1 when the span is not positive).
    const double divisor = span > 0.0 ? span : 1.0;
    for (double v : kept) {
        const double y = y1 - (v - vMin) / divisor * (y1 - y0);
        strokeLine(canvas, x1, y, x1 + kTickLength, y, kFrameWidth, kBlack);
        placeText(canvas, x1 + kTickLabelGap, y, formatTickLabel(v, format), kLabelFont, 0.0,
                  TextAlignH::Left, TextAlignV::Middle, LineAlign::Left);
    }
    // Offset and power above the bar. The bar has no frame.
    placeText(canvas, x0, y0 - kBarOffsetTextGap, formatTickOffsetLabel(format), kLabelFont, 0.0,
              TextAlignH::Left, TextAlignV::Bottom, LineAlign::Left);
}

void renderAxesInBox(Canvas& canvas, Axes& axes, double left, double top, double right, double bottom) {
    const AxesBox box{left, top, right, bottom};

    dataLimits(axes);
    const BoxMap map{box, axes.xMin, axes.xMax, axes.yMin, axes.yMax};

    for (const HeatImage& image : axes.images) drawHeatImage(canvas, image, axes, box);

    const AxisTickSet xt =
        chooseAxisTicks(axes.xTicksSet, axes.xTicksHidden, axes.xTicks, axes.xTickLabels, axes.xMin, axes.xMax);
    const AxisTickSet yt =
        chooseAxisTicks(axes.yTicksSet, axes.yTicksHidden, axes.yTicks, axes.yTickLabels, axes.yMin, axes.yMax);
    DoubleArray xPix, yPix;
    for (double v : xt.values) xPix.push_back(map.px(v));
    for (double v : yt.values) yPix.push_back(map.py(v));

    if (axes.grid != 0) {
        for (double x : xPix) strokeLine(canvas, x, top, x, bottom, kFrameWidth, kGridGrey);
        for (double y : yPix) strokeLine(canvas, left, y, right, y, kFrameWidth, kGridGrey);
    }

    for (const LineSeries& series : axes.lines) drawLineSeries(canvas, series, axes, box);
    for (const AxisLine& line : axes.refLines) drawAxisLine(canvas, line, axes, box);
    for (const TextLabel& label : axes.texts)
        placeText(canvas, map.px(label.x), map.py(label.y), label.text, kLabelFont, 0.0,
                  TextAlignH::Left, TextAlignV::Baseline, LineAlign::Left);

    if (axes.frame != 0) {
        strokeLine(canvas, left, top, right, top, kFrameWidth, kBlack);
        strokeLine(canvas, left, bottom, right, bottom, kFrameWidth, kBlack);
        strokeLine(canvas, left, top, left, bottom, kFrameWidth, kBlack);
        strokeLine(canvas, right, top, right, bottom, kFrameWidth, kBlack);
    }

    // X tick marks and labels.
    const double xLabelTop = bottom + kTickLabelGap;
    for (size_t i = 0; i < xPix.size(); ++i) {
        const double x = xPix[i];
        if (axes.tickMarks != 0) strokeLine(canvas, x, bottom, x, bottom + kTickLength, kFrameWidth, kBlack);
        const double rot = axes.xTickRotation;
        if (rot == 0.0)
            placeText(canvas, x, xLabelTop, xt.labels[i], kLabelFont, 0.0,
                      TextAlignH::Center, TextAlignV::Top, LineAlign::Left);
        else if (axes.xTickLabelsRightAligned != 0)
            placeText(canvas, x, xLabelTop, xt.labels[i], kLabelFont, rot,
                      TextAlignH::Right, TextAlignV::Top, LineAlign::Left);
        else if (rot == 90.0)
            placeText(canvas, x, xLabelTop, xt.labels[i], kLabelFont, 90.0,
                      TextAlignH::Right, TextAlignV::Middle, LineAlign::Left);
        else
            placeText(canvas, x, xLabelTop, xt.labels[i], kLabelFont, rot,
                      TextAlignH::Center, TextAlignV::Top, LineAlign::Left);
    }
    // Depth of the x tick labels, empty ones included.
    double depth = 0.0;
    if (!xPix.empty()) {
        const double a = axes.xTickRotation * 3.14159265358979323846 / 180.0;
        for (const String& label : xt.labels) {
            const TextSize s = measureText(label, kLabelFont);
            depth = std::max(depth, std::fabs(std::sin(a) * s.width) + std::fabs(std::cos(a) * s.height));
        }
    }
    const double xBase = xLabelTop + depth;

    // Y tick marks and labels.
    double widest = 0.0;
    for (size_t i = 0; i < yPix.size(); ++i) {
        const double y = yPix[i];
        if (axes.tickMarks != 0) {
            if (axes.yTicksRight != 0)
                strokeLine(canvas, right, y, right + kTickLength, y, kFrameWidth, kBlack);
            else
                strokeLine(canvas, left - kTickLength, y, left, y, kFrameWidth, kBlack);
        }
        const String& label = yt.labels[i];
        if (label.empty()) continue;
        if (axes.yTicksRight != 0)
            placeText(canvas, right + kTickLabelGap, y, label, kLabelFont, 0.0,
                      TextAlignH::Left, TextAlignV::Middle, LineAlign::Left);
        else
            placeText(canvas, left - kTickLabelGap, y, label, kLabelFont, 0.0,
                      TextAlignH::Right, TextAlignV::Middle, LineAlign::Left);
        widest = std::max(widest, measureText(label, kLabelFont).width);
    }

    // Offset and power texts.
    placeText(canvas, right, xBase + kXOffsetTextGap, formatTickOffsetLabel(xt.format), kLabelFont, 0.0,
              TextAlignH::Right, TextAlignV::Top, LineAlign::Left);
    placeText(canvas, axes.yTicksRight != 0 ? right : left, top - kYOffsetTextGap, formatTickOffsetLabel(yt.format),
              kLabelFont, 0.0, TextAlignH::Left, TextAlignV::Bottom, LineAlign::Left);

    // Axis labels.
    placeText(canvas, (left + right) / 2.0, xBase + kAxisLabelGap, axes.xLabel, kLabelFont, 0.0,
              TextAlignH::Center, TextAlignV::Top, LineAlign::Centered);
    const double yMid = (top + bottom) / 2.0;
    if (axes.yLabelRight != 0)
        placeText(canvas, right + kTickLabelGap + widest + kAxisLabelGap, yMid, axes.yLabel, kLabelFont, 90.0,
                  TextAlignH::Center, TextAlignV::Top, LineAlign::Centered);
    else
        placeText(canvas, left - kTickLabelGap - widest - kAxisLabelGap, yMid, axes.yLabel, kLabelFont, 90.0,
                  TextAlignH::Center, TextAlignV::Bottom, LineAlign::Centered);
}

void drawAxesTitle(Canvas& canvas, const Axes& axes, const AxesBox& box) {
    placeText(canvas, (box.left + box.right) / 2.0, box.top - kTitleGap, axes.title, kTitleFont, 0.0,
              TextAlignH::Center, TextAlignV::Bottom, LineAlign::Centered);
}

void drawFigure(Canvas& canvas, Figure& figure) {
    figure.width = std::clamp(figure.width, 0, kMaxFigureSide);
    figure.height = std::clamp(figure.height, 0, kMaxFigureSide);
    resizeCanvas(canvas, figure.width + 2 * kFigureOriginX, figure.height + 2 * kFigureOriginY);
    AxesBox box = figureAxesBox(figure);
    Axes& axes = figure.axes;
    if (axes.colorBar != 0) {
        const double boxH = box.bottom - box.top;
        const double barLeft = box.left + kColorBarStart * (box.right - box.left);
        drawColorBar(canvas, barLeft, box.top, barLeft + boxH / kColorBarHeightPerWidth, box.bottom,
                     axes.colorBarMin, axes.colorBarMax, axes.colorBarLevels);
        box.right = box.left + (kColorBarStart - axes.colorBarPad) * (box.right - box.left);
    }
    renderAxesInBox(canvas, axes, box.left, box.top, box.right, box.bottom);
    drawAxesTitle(canvas, axes, box);
}

}  // namespace qv
