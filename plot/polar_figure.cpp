// Polar figures: defaults, marker helpers and the renderer.
#include "plot/polar_figure.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <utility>

#include "plot/png_writers.h"
#include "plot/render.h"
#include "runtime/units.h"

namespace qv {

namespace {

// Rings up to half a pixel beyond the rim are drawn (a ring at the rim itself is).
constexpr double kRingReachBeyondRim = 0.5;
// Circles are drawn as this many straight segments.
constexpr int32_t kCircleSegments = 720;
// Spoke labels kept clear of the rim stand this far beyond it (plus half
// their extent along the spoke).
constexpr double kSpokeLabelGap = 30.0;
// Room kept between the disc (or its spoke labels) and the title, the bottom
// label and the side label.
constexpr double kTitleRoom = 25.0;
constexpr double kBottomRoom = 16.666666666666668;
constexpr double kSideRoom = 40.0;

const ColorRgb kBlack{0.0f, 0.0f, 0.0f};
const ColorRgb kRingGrey{176.0f / 255.0f, 176.0f / 255.0f, 176.0f / 255.0f};

bool finite2(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// A box of whole pixels, bounds inclusive.
struct PixelBox {
    int32_t firstX, firstY, lastX, lastY;
};

// The pixels round the disc, one more on each side than the disc reaches:
// the disc pass visits them.
PixelBox discBox(const PolarLayout& l) {
    return {int32_t(std::floor(l.centreX - l.rimRadius)) - 1, int32_t(std::floor(l.centreY - l.rimRadius)) - 1,
            int32_t(std::floor(l.centreX + l.rimRadius)) + 1, int32_t(std::floor(l.centreY + l.rimRadius)) + 1};
}

// Markers blend only inside the disc box widened by one more pixel.
PixelBox markerClipBox(const PolarLayout& l) {
    const PixelBox disc = discBox(l);
    return {disc.firstX - 1, disc.firstY - 1, disc.lastX + 1, disc.lastY + 1};
}

// The inner part of the colour-bar strip, inside its frame, that the gradient
// repaints and the fading lightens.
PixelBox stripBox(const PolarLayout& l) {
    return {int32_t(std::floor(l.barLeft)) + 2, int32_t(std::floor(l.barTop)) + 2,
            int32_t(std::floor(l.barRight)) - 3, int32_t(std::floor(l.barBottom)) - 3};
}

LineAlign lineAlignOf(TextAlignH hAlign) {
    switch (hAlign) {
        case TextAlignH::Center: return LineAlign::Centered;
        case TextAlignH::Right: return LineAlign::Right;
        case TextAlignH::Left: break;
    }
    return LineAlign::Left;
}

// Text at a finite anchor; anchors that are not finite draw nothing.
void placePolarText(Canvas& canvas, double x, double y, const String& text, uint32_t font, ColorRgb color,
                    double angleDeg, TextAlignH hAlign, TextAlignV vAlign, LineAlign lines) {
    if (!finite2(x, y)) return;
    drawText(canvas, clampPixel(x), clampPixel(y), text, font, color, angleDeg, hAlign, vAlign, lines);
}

// The circle of pixel radius d about the disc centre as straight segments,
// added to the coverage.
void addCircleCoverage(Canvas& canvas, const PolarLayout& l, double d, double width) {
    double x0 = l.centreX + d, y0 = l.centreY;
    for (int32_t k = 1; k <= kCircleSegments; ++k) {
        const double t = k * kPi / 360.0;
        const double x1 = l.centreX + std::cos(t) * d, y1 = l.centreY - std::sin(t) * d;
        drawThickLine(canvas, x0, y0, x1, y1, width);
        x0 = x1;
        y0 = y1;
    }
}

// The colour of a value in a range: the colour map of (v - lo) / (hi - lo),
// of 0 when the span is not positive; white when the fraction is NaN.
ColorRgb rangeColor(double v, double lo, double hi) {
    const double span = hi - lo;
    const double c = span > 0.0 ? (v - lo) / span : 0.0;
    return colorMap(c);
}

// The polar image and the disc background, pixel by pixel inside the rim.
void drawDiscAndImage(Canvas& canvas, const PolarFigure& figure, double e) {
    const bool paintDisc = !(figure.discRed == 1.0f && figure.discGreen == 1.0f && figure.discBlue == 1.0f);
    const ColorRgb disc{figure.discRed, figure.discGreen, figure.discBlue};
    // An image whose value count is not rows x bins is not drawn.
    const bool image = figure.angleCount > 0 && figure.radialCount > 0 &&
                       figure.values.size() == size_t(figure.angleCount) * size_t(figure.radialCount);
    if (!paintDisc && !image) return;
    const PolarLayout& l = figure.layout;
    const double rSpan = figure.rMax - figure.rMin;
    const PixelBox box = discBox(l);
    const int32_t firstColumn = std::max(box.firstX, 0);
    const int32_t lastRow = std::min(box.lastY, canvas.height - 1);
    const int32_t lastColumn = std::min(box.lastX, canvas.width - 1);
    if (firstColumn > lastColumn) return;
    for (int32_t y = std::max(box.firstY, 0); y <= lastRow; ++y) {
        const double dy = y + 0.5 - l.centreY;
        auto inside = [&](int32_t x) {
            const double dx = x + 0.5 - l.centreX;
            return !(std::sqrt(dx * dx + dy * dy) > l.rimRadius);
        };
        // The pixels of the row inside the rim form one run (the distance
        // falls, then grows, along the row): from the columns where the rim
        // crosses the row, as a guess, the exact test finds its two ends.
        const double half = std::sqrt(std::max(l.rimRadius * l.rimRadius - dy * dy, 0.0));
        auto column = [&](double x) {
            return int32_t(std::clamp(std::floor(x), double(firstColumn), double(lastColumn)));
        };
        int32_t first = column(l.centreX - half);
        if (inside(first)) {
            while (first > firstColumn && inside(first - 1)) --first;
        } else {
            while (first <= lastColumn && !inside(first)) ++first;
            if (first > lastColumn) {
                // The guess lay right of the run (a row of a pixel or two): scan.
                first = firstColumn;
                while (first <= lastColumn && !inside(first)) ++first;
                if (first > lastColumn) continue;
            }
        }
        int32_t last = std::max(first, column(l.centreX + half));
        if (inside(last)) {
            while (last < lastColumn && inside(last + 1)) ++last;
        } else {
            while (!inside(last)) --last;  // stops at first at the latest
        }
        if (paintDisc) {
            float* p = canvas.rgb.data() + (size_t(y) * size_t(canvas.width) + size_t(first)) * 3;
            for (int32_t x = first; x <= last; ++x, p += 3) {
                p[0] = disc.r;
                p[1] = disc.g;
                p[2] = disc.b;
            }
            markInkBox(canvas, first, y, last, y);
        }
        if (!image) continue;
        for (int32_t x = first; x <= last; ++x) {
            const double dx = x + 0.5 - l.centreX;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Angle row: whole degrees from angle 0 (0 to 360); the ones round
            // angle 0 read row 360 unless row 0 has those up to half a degree.
            double a = std::fmod((std::atan2(-dy, dx) - e) * 180.0 / kPi, 360.0);
            if (a < 0.0) a += 360.0;
            int64_t row = int64_t(std::floor(a + 0.5));
            if (!figure.rowZeroAtAngleZero) {
                row %= 360;
                if (row == 0) row = 360;
            }
            if (row >= figure.angleCount) continue;
            // Radial bin; a NaN or out-of-range bin is skipped before any conversion.
            const double bin = std::floor(rSpan * (d / l.rimRadius) + figure.rMin + 0.5);
            if (!(bin >= 0.0 && bin < double(figure.radialCount))) continue;
            const double v = figure.values[size_t(row) * size_t(figure.radialCount) + size_t(bin)];
            if (std::isnan(v)) continue;
            setPixel(canvas, x, y, rangeColor(v, figure.vMin, figure.vMax));
        }
    }
}

// The colour of point i of a series: its value's, or the series' colour
// when it has no values; a NaN value is white whatever the range.
ColorRgb markerColor(const PolarSeries& s, size_t i) {
    if (s.values.empty()) return s.color;
    return std::isnan(s.values[i]) ? colorMap(NAN) : rangeColor(s.values[i], s.vMin, s.vMax);
}

// The marker series: each point a disc cut at the rim, blended alone in its
// colour and the series' opacity.
void drawMarkers(Canvas& canvas, const PolarFigure& figure) {
    const PolarLayout& l = figure.layout;
    for (const PolarSeries& s : figure.series) {
        // An opacity that is not a number draws nothing; beyond 0..1 it is clamped.
        if (std::isnan(s.alpha) || !std::isfinite(s.markerSize)) continue;
        const float alpha = float(std::clamp(s.alpha, 0.0, 1.0));
        const double size = s.markerSize;
        // Points beyond the length of radius, or of a non-empty values, are skipped.
        size_t n = std::min(s.angle.size(), s.radius.size());
        if (!s.values.empty()) n = std::min(n, s.values.size());
        for (size_t i = 0; i < n; ++i) {
            if (std::isnan(s.angle[i]) || std::isnan(s.radius[i])) continue;
            const PolarPixel p = polarPixel(figure, s.angle[i], s.radius[i]);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.d)) continue;
            if (p.d > size + l.rimRadius) continue;
            blendPolarMarker(canvas, l, p.x, p.y, size, markerColor(s, i), alpha);
        }
    }
}

void drawRim(Canvas& canvas, const PolarFigure& figure) {
    blendPolarCircle(canvas, figure.layout, figure.layout.rimRadius, figure.lineWidth, kBlack);
}

// The grey rings, the grey spokes and the black rim, the rim first or last.
void drawRingsSpokesAndRim(Canvas& canvas, const PolarFigure& figure, double e) {
    const PolarLayout& l = figure.layout;
    if (figure.rimUnderSpokes) drawRim(canvas, figure);
    for (double ring : figure.rings) {
        const double d = (ring - figure.rMin) / (figure.rMax - figure.rMin) * l.rimRadius;
        if (!std::isfinite(d) || d > l.rimRadius + kRingReachBeyondRim) continue;
        blendPolarCircle(canvas, l, d, figure.lineWidth, kRingGrey);
    }
    for (double spoke : figure.spokes) {
        const double a = spoke * kPi / 180.0 + e;
        if (!std::isfinite(a)) continue;
        drawThickLine(canvas, l.centreX, l.centreY, l.centreX + std::cos(a) * l.rimRadius,
                      l.centreY - std::sin(a) * l.rimRadius, figure.lineWidth);
        blendCoverage(canvas, kRingGrey);
    }
    if (!figure.rimUnderSpokes) drawRim(canvas, figure);
}

// The colour-bar strip repainted from the viridis table, 1 at the top of the
// bar box's whole pixels and 0 at their bottom.
void paintViridisStrip(Canvas& canvas, const PolarLayout& l) {
    const PixelBox strip = stripBox(l);
    const int32_t barTop = int32_t(std::floor(l.barTop));
    const double barRows = std::floor(l.barBottom) - std::floor(l.barTop);
    for (int32_t y = std::max(strip.firstY, 0); y <= strip.lastY && y < canvas.height; ++y) {
        const double t = std::clamp(1.0 - ((y - barTop) + 0.5) / barRows, 0.0, 1.0);
        const ColorRgb color = kViridisTable[size_t(std::floor(t * 255.0 + 0.5))];
        for (int32_t x = std::max(strip.firstX, 0); x <= strip.lastX && x < canvas.width; ++x)
            setPixel(canvas, x, y, color);
    }
}

// Every channel of the strip's inner part moves toward white by the fraction w.
void fadeStrip(Canvas& canvas, const PolarLayout& l, double w) {
    const float k = float(w);
    const PixelBox strip = stripBox(l);
    for (int32_t y = std::max(strip.firstY, 0); y <= strip.lastY && y < canvas.height; ++y)
        for (int32_t x = std::max(strip.firstX, 0); x <= strip.lastX && x < canvas.width; ++x)
            fadePixelToWhite(canvas, x, y, k);
}

}  // namespace

void initPolarFigure(PolarFigure& figure) { figure = PolarFigure(); }

void freePolarFigure(PolarFigure& figure) { figure = PolarFigure(); }

double polarAngleOffset(const PolarFigure& figure) {
    if (figure.angleZeroLeft) return kPi;
    return figure.angleZeroUp ? kPi / 2.0 : -kPi / 2.0;
}

PolarPixel polarPixel(const PolarFigure& figure, double angle, double radius) {
    const double a = angle + polarAngleOffset(figure);
    const PolarLayout& l = figure.layout;
    PolarPixel p;
    p.d = (radius - figure.rMin) / (figure.rMax - figure.rMin) * l.rimRadius;
    p.x = l.centreX + std::cos(a) * p.d;
    p.y = l.centreY - std::sin(a) * p.d;
    return p;
}

namespace {

// What one marker's rim cut looks at: the pixels up to size + 1 px from the
// marker's centre along each axis (clamped to the canvas), none when the
// marker lies more than a pixel inside the rim.
struct RimCut {
    bool active;
    int64_t c0, c1, r0, r1;
};

RimCut rimCut(const Canvas& canvas, const PolarLayout& l, double x, double y, double size) {
    const double fromX = x - l.centreX, fromY = y - l.centreY;
    const bool wellInside = std::sqrt(fromX * fromX + fromY * fromY) + 1.5 * (size + 1.5) + 1.0 < l.rimRadius;
    return {!wellInside, std::max<int64_t>(pixelTrunc(x - size), 0),
            std::min<int64_t>(pixelTrunc(x + size), int64_t(canvas.width) - 1), std::max<int64_t>(pixelTrunc(y - size), 0),
            std::min<int64_t>(pixelTrunc(y + size), int64_t(canvas.height) - 1)};
}

// The marker through the coverage layer: drawDisc, the rim cut on the
// coverage, one blend within the clip box.
void blendMarkerThroughCoverage(Canvas& canvas, const PolarLayout& l, double x, double y, double size, ColorRgb color,
                                float alpha) {
    drawDisc(canvas, x, y, size / 2.0);
    const RimCut cut = rimCut(canvas, l, x, y, size);
    const double rimRadiusSquared = l.rimRadius * l.rimRadius;
    for (int64_t r = cut.r0; r <= cut.r1 && cut.active; ++r) {
        const double ey = r + 0.5 - l.centreY;
        float* cov = canvas.coverage.data() + size_t(r) * size_t(canvas.width);
        for (int64_t c = cut.c0; c <= cut.c1; ++c) {
            const double ex = c + 0.5 - l.centreX;
            if (ex * ex + ey * ey > rimRadiusSquared) cov[c] = 0.0f;
        }
    }
    const PixelBox clip = markerClipBox(l);
    blendCoverage(canvas, color, clip.firstX, clip.firstY, clip.lastX, clip.lastY, alpha);
}

}  // namespace

void blendPolarCircle(Canvas& canvas, const PolarLayout& l, double d, double width, ColorRgb color) {
    const bool noCoverage = canvas.covMaxX < 0 && canvas.covMaxY < 0 && canvas.covMinX >= canvas.width &&
                            canvas.covMinY >= canvas.height;
    addCircleCoverage(canvas, l, d, width);
    const double reach = width / 2.0 + 0.5;
    const bool bounded = d >= 0.0 && d <= kPixelLimit && reach > 0.0 && reach <= kPixelLimit &&
                         std::fabs(l.centreX) <= kPixelLimit && std::fabs(l.centreY) <= kPixelLimit;
    if (!noCoverage || !bounded || canvas.covMaxX < 0 || canvas.covMaxY < 0) {
        blendCoverage(canvas, color);
        return;
    }
    // Every pixel the segments cover lies within reach of a chord of the
    // circle, each chord at least d cos(pi / 720) from the centre: within the
    // ring from dIn to dOut about the centre (a pixel of margin more on each
    // side). Each row blends only the columns of that ring (two spans where
    // the row crosses the hole), with another column of margin; the pixels
    // left out hold no coverage, which the blend would leave alone.
    const double dIn = d * std::cos(kPi / double(kCircleSegments)) - reach - 1.0;
    const double dOut = d + reach + 1.0;
    const int32_t x0 = std::max(canvas.covMinX, 0), y0 = std::max(canvas.covMinY, 0);
    const int32_t x1 = std::min(canvas.covMaxX, canvas.width - 1), y1 = std::min(canvas.covMaxY, canvas.height - 1);
    auto blendSpan = [&](int32_t r, double from, double to) {
        const int32_t first = int32_t(std::max(from, double(x0))), last = int32_t(std::min(to, double(x1)));
        if (first > last) return;
        const PaintedSpan painted = blendCoverageRow(canvas, color, r, first, last, kNoClipMin, kNoClipMin,
                                                     kNoClipMax, kNoClipMax);
        if (painted.first > painted.last) return;
        growInk(canvas, painted.first, r);
        growInk(canvas, painted.last, r);
    };
    for (int32_t r = y0; r <= y1 && x0 <= x1; ++r) {
        const double ey = r + 0.5 - l.centreY;
        const double outer2 = dOut * dOut - ey * ey;
        if (outer2 < 0.0) continue;
        const double outer = std::sqrt(outer2);
        const double left = std::floor(l.centreX - outer - 0.5) - 1.0, right = std::ceil(l.centreX + outer - 0.5) + 1.0;
        const double inner2 = dIn > 0.0 ? dIn * dIn - ey * ey : -1.0;
        if (inner2 <= 0.0) {
            blendSpan(r, left, right);
            continue;
        }
        const double inner = std::sqrt(inner2);
        const double holeFirst = std::ceil(l.centreX - inner - 0.5) + 1.0;
        const double holeLast = std::floor(l.centreX + inner - 0.5) - 1.0;
        if (holeFirst > holeLast) {
            blendSpan(r, left, right);
            continue;
        }
        blendSpan(r, left, holeFirst - 1.0);
        blendSpan(r, holeLast + 1.0, right);
    }
    canvas.covMinX = canvas.width;
    canvas.covMinY = canvas.height;
    canvas.covMaxX = -1;
    canvas.covMaxY = -1;
}

void blendPolarMarker(Canvas& canvas, const PolarLayout& l, double x, double y, double size, ColorRgb color,
                      float alpha) {
    const bool noCoverage = canvas.covMaxX < 0 && canvas.covMaxY < 0 && canvas.covMinX >= canvas.width &&
                            canvas.covMinY >= canvas.height;
    if (!noCoverage) {
        blendMarkerThroughCoverage(canvas, l, x, y, size, color, alpha);
        return;
    }
    const double radius = size / 2.0;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius) || canvas.width <= 0 || canvas.height <= 0)
        return;
    // The disc's pixels as drawDisc visits them.
    const double cx = clampPixel(x), cy = clampPixel(y);
    const double rowLo = std::max(std::floor(cy - radius - 1.0), 0.0);
    const double rowHi = std::min(std::ceil(cy + radius + 1.0), double(canvas.height - 1));
    const double colLo = std::max(std::floor(cx - radius - 1.0), 0.0);
    const double colHi = std::min(std::ceil(cx + radius + 1.0), double(canvas.width - 1));
    if (rowHi < rowLo || colHi < colLo) return;
    // Only pixels inside the clip box are painted; the blend just clears the others.
    const PixelBox clip = markerClipBox(l);
    const int32_t firstRow = std::max(int32_t(rowLo), clip.firstY), lastRow = std::min(int32_t(rowHi), clip.lastY);
    const int32_t firstColumn = std::max(int32_t(colLo), clip.firstX);
    const int32_t lastColumn = std::min(int32_t(colHi), clip.lastX);
    const RimCut cut = rimCut(canvas, l, x, y, size);
    const double rimRadiusSquared = l.rimRadius * l.rimRadius;
    // A pixel's coverage is reach - sqrt(d2), stored as a float no larger
    // than 1. Beyond `none` it is not positive; within `full` it rounds to
    // 1.0f (a margin of 1e-9 over the rounding of the squares), so only the
    // ring between them takes the square root.
    const double reach = radius + 0.5;
    const double none = reach * reach * (1.0 + 1e-9);
    const double inner = reach - 1.0;
    const double full = inner > 0.0 ? inner * inner * (1.0 - 1e-9) : -1.0;
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        const double ey = r + 0.5 - cy;
        const bool cutRow = cut.active && r >= cut.r0 && r <= cut.r1;
        const double eyRim = r + 0.5 - l.centreY;
        float* row = canvas.rgb.data() + size_t(r) * size_t(canvas.width) * 3;
        RowPaint run;
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            const double ex = c + 0.5 - cx;
            const double d2 = ex * ex + ey * ey;
            if (d2 > none) continue;
            float a = 1.0f;
            if (d2 > full) {
                const double cover = reach - std::sqrt(d2);
                if (!(cover > 0.0)) continue;
                a = float(std::min(cover, 1.0));
                if (!(a > 0.0f)) continue;
            }
            if (cutRow && c >= cut.c0 && c <= cut.c1) {
                const double exRim = c + 0.5 - l.centreX;
                if (exRim * exRim + eyRim * eyRim > rimRadiusSquared) continue;
            }
            paintInRow(canvas, row, c, r, a, color, alpha, run);
        }
        if (run.first < 0) continue;
        growInk(canvas, run.first, r);
        growInk(canvas, run.last, r);
    }
}

void drawPolarFigure(Canvas& canvas, const PolarFigure& figure) {
    const PolarLayout& l = figure.layout;
    resizeCanvas(canvas, l.canvasWidth, l.canvasHeight);
    drawColorBar(canvas, l.barLeft, l.barTop, l.barRight, l.barBottom, figure.colourBarMin, figure.colourBarMax, 0);
    if (figure.colourBarGradient) paintViridisStrip(canvas, l);
    const double e = polarAngleOffset(figure);
    drawDiscAndImage(canvas, figure, e);
    drawMarkers(canvas, figure);
    drawRingsSpokesAndRim(canvas, figure, e);

    // Spoke labels beyond the rim; with ClearOfSpokeLabels the three free
    // texts keep clear of them.
    const bool clear = figure.textPlacement == PolarTextPlacement::ClearOfSpokeLabels;
    double top = l.centreY - l.rimRadius;
    double bottom = l.centreY + l.rimRadius;
    double left = l.centreX - l.rimRadius;
    const size_t labelled = std::min(figure.spokes.size(), figure.spokeLabels.size());
    for (size_t k = 0; k < labelled; ++k) {
        const double a = figure.spokes[k] * kPi / 180.0 + e;
        if (!std::isfinite(a)) continue;
        const String& label = figure.spokeLabels[k];
        const TextSize size = measureText(label, 0);
        const double u = clear ? 0.5 * (std::fabs(std::cos(a)) * size.width + std::fabs(std::sin(a)) * size.height) +
                                     l.rimRadius + kSpokeLabelGap
                               : l.rimRadius + figure.spokeLabelGap;
        const double x = l.centreX + u * std::cos(a), y = l.centreY - u * std::sin(a);
        placePolarText(canvas, x, y, label, 0, kBlack, 0.0, TextAlignH::Center, TextAlignV::Middle, LineAlign::Left);
        top = std::min(top, y - size.height / 2.0);
        bottom = std::max(bottom, y + size.height / 2.0);
        left = std::min(left, x - size.width / 2.0);
    }
    if (clear) {
        top -= kTitleRoom;
        bottom += kBottomRoom;
        left -= kSideRoom;
    } else {
        top = figure.titleBottom;
        bottom = l.centreY + l.rimRadius + figure.bottomLabelGap;
        left = l.centreX - l.rimRadius - figure.sideLabelGap;
    }

    for (const PolarText& text : figure.texts) {
        const PolarPixel p = polarPixel(figure, text.angle, text.radius);
        placePolarText(canvas, p.x, p.y, text.text, 0, text.color, 0.0, text.hAlign, text.vAlign,
                       lineAlignOf(text.hAlign));
    }
    if (!figure.bottomLabel.empty())
        placePolarText(canvas, l.centreX, bottom, figure.bottomLabel, 0, kBlack, 0.0, TextAlignH::Center,
                       TextAlignV::Top, LineAlign::Centered);
    if (!figure.sideLabel.empty())
        placePolarText(canvas, left, l.centreY, figure.sideLabel, 0, kBlack, 90.0, TextAlignH::Center,
                       TextAlignV::Bottom, LineAlign::Centered);
    placePolarText(canvas, l.centreX, top, figure.title, 1, kBlack, 0.0, TextAlignH::Center, TextAlignV::Bottom,
                   LineAlign::Centered);

    if (figure.colourBarAlpha < 1.0) fadeStrip(canvas, l, std::min(1.0, 1.0 - figure.colourBarAlpha));
}

void renderPolarFigure(PlotContext& context, PolarFigure figure) {
    if (!context.drawOnWriters) {
        drawPolarFigure(context.canvas, figure);
        queuePngWrite(context.writers, context.canvas, figure.fileName);
        return;
    }
    // Carried inside a plain figure of the default size, whose canvas with
    // its margins is the polar canvas, so the writers' memory budget counts
    // it right.
    Figure carrier;
    carrier.fileName = figure.fileName;
    carrier.ownRecord = std::move(figure);
    saveFigureDrawnBy(context, std::move(carrier), [](Canvas& canvas, const Figure& drawn) {
        drawPolarFigure(canvas, *std::any_cast<PolarFigure>(&drawn.ownRecord));
    });
}

double polarMarkerSize(double area) { return (std::sqrt(area) + 1.5) * 4.166666666666667; }

void addPointMarker(PolarFigure& figure, double radius, ColorRgb color, double area, double alpha) {
    PolarSeries s;
    s.angle.push_back(0.0);
    s.radius.push_back(radius);
    s.color = color;
    s.vMin = 0.0;
    s.vMax = 1.0;
    s.markerSize = polarMarkerSize(area);
    s.alpha = alpha;
    figure.series.push_back(std::move(s));
}

void addPointMarker(PolarFigure& figure, ColorRgb color, double area, double alpha) {
    addPointMarker(figure, 0.0, color, area, alpha);
}

TextLabel newTextAnnotation(double x, double y, const String& text, TextAlignH hAlign, int32_t font) {
    TextLabel label;
    label.x = x;
    label.y = y;
    label.text = text;
    label.color = kBlack;
    label.font = font;
    label.hAlign = hAlign;
    label.vAlign = TextAlignV::Baseline;
    label.inAxes = true;
    return label;
}

}  // namespace qv
