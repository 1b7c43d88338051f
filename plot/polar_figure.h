// Polar figures: a disc with the angle as direction and a data value as
// distance from the centre, carrying an image in polar cells, marker series,
// grey rings and spokes with labels, texts placed by angle and radius, three
// free texts round the disc and a colour bar. The galaxy and longitude
// explorers and the condenser's velocity plots 520 and 529 all draw theirs
// with this record and renderer; they are drawn straight on a canvas laid out
// by the figure's PolarLayout, not through a Figure.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "plot/canvas.h"
#include "plot/figure.h"
#include "plot/fonts.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qv {

// The explorers' layout, in canvas pixels (x to the right, y downwards).
constexpr int32_t kPolarCanvasWidth = 3320;
constexpr int32_t kPolarCanvasHeight = 2240;
constexpr double kPolarCentreX = 1501.6;
constexpr double kPolarCentreY = 1127.2;
constexpr double kPolarRimRadius = 554.4;
// The colour-bar box.
constexpr double kPolarBarLeft = 2204.8;
constexpr double kPolarBarTop = 572.8;
constexpr double kPolarBarRight = 2260.24;
constexpr double kPolarBarBottom = 1681.6;

// Where the parts of a polar figure sit on its canvas, in pixels (x to the
// right, y downwards). The defaults are the explorers' layout.
struct PolarLayout {
    int32_t canvasWidth = kPolarCanvasWidth;
    int32_t canvasHeight = kPolarCanvasHeight;
    double centreX = kPolarCentreX;
    double centreY = kPolarCentreY;
    double rimRadius = kPolarRimRadius;
    // The colour-bar box.
    double barLeft = kPolarBarLeft;
    double barTop = kPolarBarTop;
    double barRight = kPolarBarRight;
    double barBottom = kPolarBarBottom;
};

// How the spoke labels and the three free texts (title, bottom label, side
// label) find their places.
enum class PolarTextPlacement {
    // Spoke labels stand 30 px beyond the rim plus half their extent along the
    // spoke; the title, the bottom label and the side label keep clear of the
    // disc and of every spoke label.
    ClearOfSpokeLabels,
    // Spoke labels are centred spokeLabelGap beyond the rim; the title's
    // bottom sits at titleBottom, the bottom label's top bottomLabelGap below
    // the rim and the side label sideLabelGap left of the rim, whatever the
    // spoke labels measure.
    FixedGaps,
};

// A marker series: one marker per angle, drawn in list order.
struct PolarSeries {
    DoubleArray angle;   // radians, one per point
    DoubleArray radius;  // data units, one per point
    DoubleArray values;  // empty, or one value per point that picks its colour from the colour map
    ColorRgb color;      // colour of every point when values is empty
    double vMin = 0.0;   // the values mapped onto the two ends of the colour map
    double vMax = 1.0;
    double markerSize = 0.0;  // diameter in pixels
    double alpha = 1.0;       // opacity of the markers
};

// A text anchored at the pixel of an angle and a radius.
struct PolarText {
    double angle = 0.0;   // radians
    double radius = 0.0;  // data units
    String text;          // UTF-8, "\n" starts a line
    ColorRgb color;
    TextAlignH hAlign = TextAlignH::Left;  // lines of a block align the same way
    TextAlignV vAlign = TextAlignV::Top;
};

// One polar figure. The defaults are those of initPolarFigure.
struct PolarFigure {
    PolarLayout layout;
    String fileName;                // PNG file name
    String title;                   // above the disc, 12-pt font
    String bottomLabel;             // below the disc
    String sideLabel;               // left of the disc, turned by 90 degrees
    bool colourBarGradient = false;  // true: the colour-bar strip is repainted from the viridis table
    // The polar image: angleCount rows of radialCount values, row-major; row r
    // holds the cells at r whole degrees. angleCount 0: no image.
    int32_t angleCount = 0;
    int32_t radialCount = 0;
    DoubleArray values;
    double vMin = 0.0;  // value range of the image colours
    double vMax = 1.0;
    std::vector<PolarSeries> series;
    // Which row the cells round angle 0 read. False: every cell within half a
    // degree of angle 0 reads row 360 (row 0 is never drawn). True: the cells
    // from 0 to half a degree read row 0 and those from 359.5 degrees row 360,
    // for images whose rows 0 and 360 both hold data.
    bool rowZeroAtAngleZero = false;
    double rMin = -0.5;  // data radius at the centre and at the rim
    double rMax = 1.0;
    // Where angle 0 points: down the picture (both clear), up (angleZeroUp) or
    // left (angleZeroLeft, which wins over angleZeroUp). Angles grow
    // anticlockwise in every case.
    bool angleZeroUp = false;
    bool angleZeroLeft = false;
    // Background of the disc; white leaves the disc unpainted.
    float discRed = 1.0f;
    float discGreen = 1.0f;
    float discBlue = 1.0f;
    DoubleArray rings;       // radii, in data units, of grey circles
    DoubleArray spokes;      // angles, in degrees, of grey spokes
    StringList spokeLabels;  // label of each spoke, in spoke order
    std::vector<PolarText> texts;
    double colourBarMin = 0.0;  // value range shown by the colour bar
    double colourBarMax = 1.0;
    double colourBarAlpha = 1.0;  // opacity of the colour-bar strip; below 1 it fades toward white
    double lineWidth = 3.3333333333333335;  // pixels, of rings, spokes and rim (0.8 pt)
    // The black rim is drawn before the rings and spokes (which then lie over
    // it where they meet) instead of after them.
    bool rimUnderSpokes = false;
    PolarTextPlacement textPlacement = PolarTextPlacement::ClearOfSpokeLabels;
    // Used by FixedGaps only, in pixels.
    double spokeLabelGap = 0.0;
    double titleBottom = 0.0;
    double bottomLabelGap = 0.0;
    double sideLabelGap = 0.0;
};

// The published 256-entry viridis colour table; entry k is the fraction k / 255.
extern const std::array<ColorRgb, 256> kViridisTable;

// Sets every field to its default (empty texts and lists, no image, value and
// bar ranges 0..1, radii -0.5..1, angle 0 down, white disc, opaque bar).
void initPolarFigure(PolarFigure& figure);
// Empties every text, array and list of the figure.
void freePolarFigure(PolarFigure& figure);

// The angle offset of the figure: pi with angleZeroLeft, else +pi/2 with
// angleZeroUp, else -pi/2.
double polarAngleOffset(const PolarFigure& figure);

// Where a point lies on the canvas: pixel x, y and the distance d from the
// disc centre in pixels, d = (radius - rMin) / (rMax - rMin) x rim radius
// (negative below rMin, so the point then lies opposite its angle).
struct PolarPixel {
    double x = 0.0;
    double y = 0.0;
    double d = 0.0;
};
PolarPixel polarPixel(const PolarFigure& figure, double angle, double radius);

// The circle of pixel radius d about the disc centre, as the renderer draws
// rings and the rim (720 straight segments of the line width), blended in
// the colour. The pixels are those of the segments' coverage and one
// blendCoverage; on a canvas holding no other coverage the blend visits only
// the rows' columns near the circle.
void blendPolarCircle(Canvas& canvas, const PolarLayout& layout, double d, double width, ColorRgb color);

// One marker of a polar series: a disc of diameter size about (x, y), cut
// where it reaches beyond the rim, blended in the colour with the opacity
// alpha within the box one pixel round the disc pass. The pixels are those of
// drawDisc, the cut on the coverage and blendCoverage in turn; on a canvas
// holding no coverage the disc is painted straight from its coverage without
// the coverage layer.
void blendPolarMarker(Canvas& canvas, const PolarLayout& layout, double x, double y, double size, ColorRgb color,
                      float alpha);

// Draws the figure on the canvas, which it first sizes to the layout's canvas, white:
// colour bar, disc and image, markers, rings, spokes, rim, spoke labels,
// texts, bottom and side label, title and the bar's fading. Items whose
// pixel position is not finite are skipped; every loop stays on the canvas.
void drawPolarFigure(Canvas& canvas, const PolarFigure& figure);

// Draws the figure on the context's canvas and queues the picture with the
// context's writers under figure.fileName; with drawOnWriters a writer thread
// draws it on a canvas of its own instead (same bytes). Pass the figure with
// std::move where the caller no longer needs it.
void renderPolarFigure(PlotContext& context, PolarFigure figure);

// Marker diameter in pixels of a marker area in square points:
// (sqrt(area) + 1.5) x 300 / 72.
double polarMarkerSize(double area);

// Appends a series of one point at angle 0 and the given radius, in one
// colour, with the marker size of the area (square points) and the opacity
// (the galaxy explorer's form).
void addPointMarker(PolarFigure& figure, double radius, ColorRgb color, double area, double alpha);
// The same at the disc centre, radius 0 (the longitude explorer's form).
void addPointMarker(PolarFigure& figure, ColorRgb color, double area, double alpha);

// A styled text label placed in fractions of the axes box: black, the given
// font and horizontal alignment, the baseline of its last line at y.
TextLabel newTextAnnotation(double x, double y, const String& text, TextAlignH hAlign, int32_t font);

}  // namespace qv
