// Figure rendering and the colour bars. A figure is drawn as canvas resize +
// axes box + colour bars + renderAxesInBox + title, then queued as a PNG; a
// grid of panels calls renderAxesInBox for each of its boxes.
#pragma once

#include <cstdint>

#include "plot/axes_map.h"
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
// The box drawFigure draws the axes' data in: figureAxesBox of the figure
// with its sides clamped to kMaxFigureSide, lifted by a horizontal colour bar
// and narrowed by a vertical one.
AxesBox figureDataBox(const Figure& figure);
// Width of the canvas drawFigure draws the figure on.
int32_t figureCanvasWidth(const Figure& figure);

// The image columns drawHeatImage reads for the image in that box on a canvas
// of that width (the axes' limits as they are drawn), ascending.
Int32Array heatImageColumnsDrawn(const HeatImage& image, const Axes& axes, const AxesBox& box, int32_t canvasWidth);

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
AxisTickSet chooseAxisTicks(bool ticksSet, bool hidden, const DoubleArray& given, const StringList& givenLabels,
                            double limitA, double limitB);

// The data items, each as the axes box draws it (the limits already set):
// an image written pixel by pixel in the colour map; a series' line and
// markers blended once each within the box clip; a reference line across the
// box, blended alone.
void drawHeatImage(Canvas& canvas, const HeatImage& image, const Axes& axes, const AxesBox& box);
void drawLineSeries(Canvas& canvas, const LineSeries& series, const Axes& axes, const AxesBox& box);
void drawAxisLine(Canvas& canvas, const AxisLine& line, const Axes& axes, const AxesBox& box);

// One Axes inside the box (left, top, right, bottom in canvas pixels), in
// this order: data limits (dataLimits), equal aspect, axes face, heat images,
// background picture, scatter series and filled contour sets in draw order,
// contour-line sets, the drawing hook, ticks, grid, rectangles, line series,
// reference lines, text labels, frame, tick marks and labels (in tickFont),
// offset texts and axis labels. Sets the axes' limits. No resize, colour bar,
// title or queue. Returns the y axis' offset text (empty when none).
String renderAxesInBox(Canvas& canvas, Axes& axes, double left, double top, double right, double bottom);

// Where the title goes: 25 px above the box, or (for the programs whose
// titles must clear it) also above the y axis' offset text when that text is
// shown at the left.
enum class TitlePlacement { AboveBox, ClearOfYOffset };

// The title, font 1, centred, its bottom 25 px above the box (see TitlePlacement).
void drawAxesTitle(Canvas& canvas, const Axes& axes, const AxesBox& box, TitlePlacement placement,
                   const String& yOffsetText);

// The horizontal colour bar under the data of the box: a 256-step gradient
// over the middle 0.3 of the box width, its top 0.15 of the box height above
// the bottom, framed, with ticks (maxNTicks) and labels in font 2 below it. An
// empty or reversed range is widened around its low end (both 0: -0.1..0.1).
void drawHorizontalColorBar(Canvas& canvas, const AxesBox& box, double vMin, double vMax);
// The horizontal bar's range after widening and its tick values within it,
// for a bar of that length in px.
struct HorizontalBarTicks {
    double a, b;
    DoubleArray values;
};
HorizontalBarTicks horizontalColorBarTicks(double vMin, double vMax, double length);

// The banded vertical colour bar: a band of one colour between consecutive
// bounds (ascending), framed, ticks at every ceil(n / 10)-th bound starting
// from the offset that labels the bound nearest zero. Fewer than two bounds
// draw nothing; equal or non-finite bounds only the frame.
void drawBandedColorBar(Canvas& canvas, double left, double top, double right, double bottom,
                        const DoubleArray& bounds);
// The bounds the banded bar labels: every step-th, step = max(1, ceil(n / 10)),
// from the first offset whose bounds come nearest to zero.
DoubleArray bandedColorBarTicks(const DoubleArray& bounds);

// Everything but the queue: resize, box, horizontal colour bar (the box
// bottom moves up), vertical colour bar (the box narrows), axes, title.
void drawFigure(Canvas& canvas, Figure& figure, TitlePlacement placement = TitlePlacement::AboveBox);

}  // namespace qv
