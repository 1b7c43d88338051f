// The figure model: Figure, Axes and their items, the builders and the
// automatic data limits.
//
// One Axes serves all five programs: the explorers' items (scatter series,
// contour sets, rectangles, styled texts, the second colour bar and the rest)
// are fields whose defaults draw exactly the condenser's picture.
#pragma once

#include <any>

#include <cstdint>

#include "plot/background.h"
#include "plot/canvas.h"
#include "plot/contour.h"
#include "plot/fonts.h"
#include "plot/scatter.h"
#include "runtime/containers.h"

namespace qv {

// A line or marker series.
struct LineSeries {
    DoubleArray x;  // empty: the point index 0, 1, 2, ...
    DoubleArray y;  // its count is the number of points
    ColorRgb color;
    double lineWidth = 6.25;  // px (1.5 pt)
    int32_t markerKind = 0;   // 0 none, 1 disc of diameter markerSize, 2 disc of diameter markerSize/2,
                              // 3 vertical bar markerSize high, 1 pt wide; others draw nothing
    double markerSize = 25.0;  // px (6 pt)
    bool showLine = true;      // true: the points are joined by a line
};

// A colour-mapped grid; value (column i, row j) at j * nx + i. With
// keptColumns, values holds only those columns (ascending indices in
// 0 .. nx - 1): value (keptColumns[k], j) at j * keptColumns.size() + k, and a
// pixel that would read another column is left as it is. A figure builder
// keeps the columns drawHeatImage samples (heatImageColumnsDrawn), so a
// matrix much wider than the picture is not copied whole.
struct HeatImage {
    int32_t nx = 0;
    int32_t ny = 0;
    DoubleArray values;
    Int32Array keptColumns;  // empty: every column
    double x0 = 0.0, x1 = 1.0;  // edges of the grid, or with interpolate the first/last column centres
    double y0 = 0.0, y1 = 1.0;
    double vMin = 0.0, vMax = 1.0;
    int32_t levels = 0;       // 0 continuous; N > 0 discrete bands
    bool interpolate = false;  // true: bilinear between cell centres
};

// A full-width (horizontal) or full-height line at one data value.
struct AxisLine {
    bool horizontal = false;
    double value = 0.0;
    ColorRgb color;
    double width = 0.0;  // px
};

// A text placed on the axes. The defaults (black, font 0, left end and the
// baseline of the last line at the anchor, data units) are the condenser's
// free texts.
struct TextLabel {
    double x = 0.0;  // anchor in data units, or with inAxes in fractions of the box (0, 0 lower left)
    double y = 0.0;
    String text;     // UTF-8, "\n" starts a new line
    ColorRgb color;  // black
    int32_t font = 0;    // 0..4 (see fonts.h); any other index draws with font 0
    TextAlignH hAlign = TextAlignH::Left;      // which end of the block sits at x; lines align the same way
    TextAlignV vAlign = TextAlignV::Baseline;  // which part of the block sits at y
    bool inAxes = false;  // true: x and y are fractions of the axes box
};

// A filled rectangle in data units (corners in any order), optionally outlined.
struct AxesRect {
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    ColorRgb fillColor;
    ColorRgb edgeColor;
    double edgeWidth = 0.0;  // px; 0 or less: no outline
};

struct Axes;
// A caller's drawing routine, run after the data items with the axes box in
// canvas pixels and the caller's argument.
using AxesDrawHook = void (*)(Canvas& canvas, const Axes& axes, double left, double top, double right,
                              double bottom, void* arg);

struct Axes {
    double xMin = 0.0, xMax = 1.0;
    double yMin = 0.0, yMax = 1.0;
    bool xLimitsSet = false;
    bool yLimitsSet = false;
    bool xTicksSet = false;
    bool yTicksSet = false;
    DoubleArray xTicks, yTicks;
    StringList xTickLabels, yTickLabels;
    double xTickRotation = 0.0;
    bool xTickLabelsRightAligned = false;
    bool yTicksRight = false;
    bool yLabelRight = false;
    bool yTicksHidden = false;
    bool xTicksHidden = false;
    String xLabel;
    String yLabel;
    String title;  // may hold several lines
    bool grid = false;
    bool frame = true;
    bool tickMarks = true;
    std::vector<LineSeries> lines;
    std::vector<HeatImage> images;
    std::vector<AxisLine> refLines;
    std::vector<TextLabel> texts;
    std::vector<AxesRect> rects;
    bool colorBar = false;  // true: narrow the box and draw a vertical colour bar right of it
    double colorBarMin = 0.0;
    double colorBarMax = 1.0;
    int32_t colorBarLevels = 0;
    double colorBarPad = 0.05;
    int32_t tickFont = 0;  // font of the x and y tick labels
    std::vector<ScatterSeries> scatters;
    std::vector<ContourSet> contours;
    // Order of the scatter series and filled contour sets: an entry k >= 0 is
    // contours[k], an entry below 0 is scatters[-(entry + 1)]. Contour-line
    // sets have no entry; they are drawn after every entry.
    Int32Array drawOrder;
    const BackgroundPicture* background = nullptr;  // borrowed, drawn behind the data
    bool hColorBar = false;  // true: a horizontal colour bar below the data
    double hColorBarMin = 0.0;
    double hColorBarMax = 1.0;
    bool equalAspect = false;  // true: a data unit spans as many pixels in y as in x
    ColorRgb faceColor{1.0f, 1.0f, 1.0f};
    bool fillFace = false;  // true: fill the box with faceColor first
    AxesDrawHook drawHook = nullptr;
    void* drawHookArg = nullptr;  // borrowed, handed to drawHook
    // Two or more ascending values: the vertical colour bar is drawn as bands
    // between them; one value: no bar (the box still narrows).
    DoubleArray colorBarBounds;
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
    // The record of a figure drawn by a routine of its own (saveFigureDrawnBy)
    // that is not a Figure, such as a polar figure; moved with the figure.
    std::any ownRecord;
};

// Resets an Axes to the record defaults (every text, list and array empty).
// A new figure of a program comes from newFigure (plot/plot_context.h), which
// adds the program's title text and grid flag.
void initAxes(Axes& axes);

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
// A copy of the series joins the scatter series and the draw order.
void addScatterSeries(Axes& axes, const ScatterSeries& series);
void addScatterSeries(Axes& axes, ScatterSeries&& series);
// A copy of the set joins the contour sets; a filled set also joins the draw
// order.
void addContourSet(Axes& axes, const ContourSet& set);
void addContourSet(Axes& axes, ContourSet&& set);
// Caller-chosen ticks of one axis (isX true: x, else y): the tick positions
// and labels are copied and marked as given; the axis limits grow to take in
// every position, keeping their direction (a reversed or empty range widens
// the other way). No positions: the limits stay and the axis has no ticks.
// The limits-set flag is left alone.
void setTicks(Axes& axes, bool isX, const DoubleArray& positions, const StringList& labels);
void addAxisLine(Axes& axes, bool horizontal, double value, ColorRgb color, double width);

// Sets the limits that are not fixed from the series points and image extents
// (non-finite points are skipped; equal y ends widen, to +-1 when the span
// stays zero; non-finite fixed limits count as not set; equal fixed limits
// widen).
void dataLimits(Axes& axes);

}  // namespace qv
