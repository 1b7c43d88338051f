// The figure model: Figure, Axes and their items, the builders and the
// automatic data limits.
//
// The explorers extend this Axes: their fields are added to these
// records with defaults that draw exactly the condenser's picture. The places
// are marked "explorers add" below.
#pragma once

#include <cstdint>

#include "plot/canvas.h"
#include "runtime/containers.h"

namespace qv {

// Pixels per point at 300 dpi.
constexpr double kPxPerPt = 300.0 / 72.0;

// A line or marker series.
struct LineSeries {
    DoubleArray x;  // empty: the point index 0, 1, 2, ...
    DoubleArray y;  // its count is the number of points
    ColorRgb color;
    double lineWidth = 6.25;  // px (1.5 pt)
    int32_t markerKind = 0;   // 0 none, 1 disc of diameter markerSize, 2 disc of diameter markerSize/2,
                              // 3 vertical bar markerSize high, 1 pt wide; others draw nothing
    double markerSize = 25.0;  // px (6 pt)
    uint8_t showLine = 1;      // 1: the points are joined by a line
};

// A colour-mapped grid; value (column i, row j) at j * nx + i.
struct HeatImage {
    int32_t nx = 0;
    int32_t ny = 0;
    DoubleArray values;
    double x0 = 0.0, x1 = 1.0;  // edges of the grid, or with interpolate the first/last column centres
    double y0 = 0.0, y1 = 1.0;
    double vMin = 0.0, vMax = 1.0;
    int32_t levels = 0;       // 0 continuous; N > 0 discrete bands
    uint8_t interpolate = 0;  // 1: bilinear between cell centres
};

// A full-width (horizontal) or full-height line at one data value.
struct AxisLine {
    uint8_t horizontal = 0;
    double value = 0.0;
    ColorRgb color;
    double width = 0.0;  // px
};

// A free text at data coordinates: black, font 0, lines starting at the
// anchor, the baseline of the last line on it.
// explorers add: color, font, hAlign, vAlign, inAxes (defaults black, 0,
// TextAlignH::Left, TextAlignV::Baseline, false).
struct TextLabel {
    double x = 0.0;
    double y = 0.0;
    String text;
};

struct Axes {
    double xMin = 0.0, xMax = 1.0;
    double yMin = 0.0, yMax = 1.0;
    uint8_t xLimitsSet = 0;
    uint8_t yLimitsSet = 0;
    uint8_t xTicksSet = 0;
    uint8_t yTicksSet = 0;
    DoubleArray xTicks, yTicks;
    StringList xTickLabels, yTickLabels;
    double xTickRotation = 0.0;
    // (Three reserved fields of the record layout are not kept: nothing reads them.)
    uint8_t xTickLabelsRightAligned = 0;
    uint8_t yTicksRight = 0;
    uint8_t yLabelRight = 0;
    uint8_t yTicksHidden = 0;
    uint8_t xTicksHidden = 0;
    String xLabel;
    String yLabel;
    String title;  // may hold several lines
    uint8_t grid = 0;
    uint8_t frame = 1;
    uint8_t tickMarks = 1;
    std::vector<LineSeries> lines;
    std::vector<HeatImage> images;
    std::vector<AxisLine> refLines;
    std::vector<TextLabel> texts;
    // explorers add: rects (AxesRect list).
    uint8_t colorBar = 0;
    double colorBarMin = 0.0;
    double colorBarMax = 1.0;
    int32_t colorBarLevels = 0;
    double colorBarPad = 0.05;
    // explorers add: tickFont, scatters, contours, drawOrder, background,
    // hColorBar, hColorBarMin, hColorBarMax, equalAspect, faceColor, fillFace,
    // drawHook, drawHookArg, colorBarBounds.
};

struct Figure {
    int32_t width = 1920;   // px (6.4 in at 300 dpi)
    int32_t height = 1440;  // px (4.8 in)
    double left = 0.125;    // axes box, fractions of the figure (y from the bottom)
    double bottom = 0.11;
    double right = 0.9;
    double top = 0.88;
    Axes axes;
    String fileName;
    // Polar block: filled and drawn only by the condenser's polar plots.
    uint8_t polar = 0;
    int32_t polarRows = 0;
    int32_t polarAngles = 0;
    DoubleArray polarValues;
    double polarMin = 0.0;
    double polarMax = 1.0;
    StringList polarAngleLabels;
    String polarBottomLabel;
    String polarSideLabel;
};

// The record defaults (every text, list and array empty). A new figure of a
// program comes from newFigure (plot/plot_context.h), which adds the
// program's title text and grid flag.
void initAxes(Axes& axes);
void initFigure(Figure& figure);

// Series of y over the index, in a named colour, 1.5 pt wide.
LineSeries newLineSeries(const DoubleArray& y, const char* colorName);
// Series of y over x, in a named colour, widthPt points wide.
LineSeries newLineSeriesXY(const DoubleArray& x, const DoubleArray& y, const char* colorName, double widthPt);
// A heat image with a copy of the values (continuous colours, cell extent).
HeatImage newHeatImage(int32_t nx, int32_t ny, const DoubleArray& values, double x0, double x1, double y0,
                       double y1, double vMin, double vMax);
// The same, taking over a values array the caller no longer needs (a large
// grid is then never copied).
HeatImage newHeatImage(int32_t nx, int32_t ny, DoubleArray&& values, double x0, double x1, double y0, double y1,
                       double vMin, double vMax);

// Appending items: a series or text is moved in, an image copied in.
inline void addLineSeries(Axes& axes, LineSeries&& series) { axes.lines.push_back(std::move(series)); }
inline void addHeatImage(Axes& axes, const HeatImage& image) { axes.images.push_back(image); }
inline void addHeatImage(Axes& axes, HeatImage&& image) { axes.images.push_back(std::move(image)); }
void addTextLabel(Axes& axes, double x, double y, const String& text);
void addAxisLine(Axes& axes, bool horizontal, double value, ColorRgb color, double width);

// Sets the limits that are not fixed from the series points and image extents
// (non-finite points are skipped; equal y ends widen, to +-1 when the span
// stays zero; non-finite fixed limits count as not set; equal fixed limits
// widen).
void dataLimits(Axes& axes);

}  // namespace qv
