// Figure rendering and the colour bar. renderFigure = canvas resize + axes
// box + colour bar + renderAxesInBox + title + PNG queue, so the
// explorers reuse the core with their own bars and title rule.
#pragma once

#include <cstdint>

#include "plot/canvas.h"
#include "plot/figure.h"
#include "plot/ticks.h"

namespace qv {

// Lengths in pixels at 300 dpi.
constexpr double kTickLength = 14.583333333333334;    // 3.5 pt
constexpr double kTickLabelGap = 29.166666666666668;  // tick length + 3.5 pt
constexpr double kAxisLabelGap = 16.666666666666668;  // 4 pt
constexpr double kFrameWidth = 3.333333333333334;     // 0.8 pt: frame, grid and tick lines
constexpr double kMarkerBarWidth = 4.166666666666667; // 1 pt
constexpr double kTitleGap = 25.0;
// The figure area sits at (kFigureOriginX, kFigureOriginY) of a canvas
// 2 x that larger, so texts outside the figure area are kept.
constexpr int32_t kFigureOriginX = 700;
constexpr int32_t kFigureOriginY = 400;
// Figure sides are kept within this many pixels, so the canvas size never
// overflows.
constexpr int32_t kMaxFigureSide = 30000;

// The axes box in canvas pixels (row 0 at the top).
struct AxesBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The box of a figure on its canvas, before any colour bar narrows it.
AxesBox figureAxesBox(const Figure& figure);

// The vertical colour scale filling x0..x1, from row y0 (top, vMax) to y1
// (bottom, vMin), with ticks and labels right of it; no frame.
void drawColorBar(Canvas& canvas, double x0, double y0, double x1, double y1, double vMin, double vMax,
                  int32_t levels);

// The kept ticks of one axis with their labels and their label format
// (offset and power are 0 for given ticks and for none).
struct AxisTickSet {
    DoubleArray values;
    StringList labels;
    TickFormat format;
};
// Given ticks within 1e-9 of the span beyond the limits (a missing label is
// empty), else unless hidden automatic ticks within 1e-10 with their labels.
AxisTickSet chooseAxisTicks(uint8_t ticksSet, uint8_t hidden, const DoubleArray& given, const StringList& givenLabels,
                            double limitA, double limitB);

// The data items, each as the axes box draws it (the limits already set):
// an image written pixel by pixel in the colour map; a series' line and
// markers blended once each within the box clip; a reference line across the
// box, blended alone.
void drawHeatImage(Canvas& canvas, const HeatImage& image, const Axes& axes, const AxesBox& box);
void drawLineSeries(Canvas& canvas, const LineSeries& series, const Axes& axes, const AxesBox& box);
void drawAxisLine(Canvas& canvas, const AxisLine& line, const Axes& axes, const AxesBox& box);

// Data limits, heat images, ticks, grid, line series, reference lines, texts,
// frame, tick marks and labels, offset texts and axis labels of one Axes
// inside the box (left, top, right, bottom in canvas pixels). Sets the
// axes' limits through dataLimits. No resize, colour bar, title or queue.
void renderAxesInBox(Canvas& canvas, Axes& axes, double left, double top, double right, double bottom);

// The title centred 25 px above the box, font 1.
void drawAxesTitle(Canvas& canvas, const Axes& axes, const AxesBox& box);

// Everything but the queue: resize, box, colour bar, axes, title.
void drawFigure(Canvas& canvas, Figure& figure);

}  // namespace qv
