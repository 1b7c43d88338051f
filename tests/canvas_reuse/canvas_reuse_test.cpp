// A canvas drawn on again must give what a new canvas gives: every painting
// routine marks what it paints, so whitening leaves nothing of the figure
// before. Each kind of painted figure (heat map, lines and markers, filled
// and line contours, scatter markers, texts, a background picture, colour
// bars, polar figures, a spectrum cascade) is drawn on one reused canvas, each
// followed by an empty frame and then a different figure, and compared with
// the same drawing on a new canvas: both float layers, the boxes and the
// trimmed picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plot/polar_figure.h"
#include "galaxy/spectra_grid.h"
#include "plot/background.h"
#include "plot/png_writers.h"
#include "plot/render.h"

namespace qv {
namespace {

// One kind of picture with the name shown on failure. The function runs several times, on the
// reused canvas and on new ones, so it has to draw the same each time and set the canvas size
// itself.
struct Drawing {
    std::string name;
    std::function<void(Canvas&)> draw;
};

// The same state as a new canvas with the same drawing: layers, boxes and
// the picture queuePngWrite would write.
void expectSameAsNew(const Canvas& reused, const Drawing& drawing, const std::string& step) {
    // Adds the step and the drawing's name to each failure reported from this function.
    SCOPED_TRACE(step + ": " + drawing.name);
    Canvas fresh;
    drawing.draw(fresh);
    // These are fatal because the comparisons below read as many floats from the reused canvas as
    // the new one holds. A failure leaves only this function; the test goes on with its next step.
    ASSERT_EQ(reused.width, fresh.width);
    ASSERT_EQ(reused.height, fresh.height);
    ASSERT_EQ(reused.rgb.size(), fresh.rgb.size());
    ASSERT_EQ(reused.coverage.size(), fresh.coverage.size());
    // The size serves as "no difference". The search for the first differing float runs only when
    // the whole layers differ. Comparing bytes instead of values also tells -0.0 from 0.0 and lets
    // NaNs of the same bits count as equal.
    size_t firstDiff = reused.rgb.size();
    if (std::memcmp(reused.rgb.data(), fresh.rgb.data(), fresh.rgb.size() * sizeof(float)) != 0)
        for (size_t i = 0; i < reused.rgb.size() && firstDiff == reused.rgb.size(); ++i)
            if (std::memcmp(&reused.rgb[i], &fresh.rgb[i], sizeof(float)) != 0) firstDiff = i;
    // Three floats make a pixel and pixels run row by row: at width 1000, float 3004 belongs to
    // pixel 1001, which is x 1, y 1.
    EXPECT_EQ(firstDiff, reused.rgb.size()) << "first differing pixel x " << (firstDiff / 3) % size_t(fresh.width)
                                            << " y " << (firstDiff / 3) / size_t(fresh.width);
    EXPECT_EQ(std::memcmp(reused.coverage.data(), fresh.coverage.data(), fresh.coverage.size() * sizeof(float)), 0);
    // A box larger than the new canvas's means that marks of an earlier figure were kept, even
    // when the pixels agree.
    EXPECT_EQ(reused.inkMinX, fresh.inkMinX);
    EXPECT_EQ(reused.inkMinY, fresh.inkMinY);
    EXPECT_EQ(reused.inkMaxX, fresh.inkMaxX);
    EXPECT_EQ(reused.inkMaxY, fresh.inkMaxY);
    PngJob a, b;
    trimCanvasToJob(reused, a);
    trimCanvasToJob(fresh, b);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // Compared inside EXPECT_TRUE so that a failure does not print pixel values.
    EXPECT_TRUE(a.rgb == b.rgb);
}

// The figure is captured by value and copied again for each call, because drawFigure gets a figure
// it may change; each canvas thus starts from the same one. Pointers inside it are copied as
// pointers, so what they point to must outlive the drawing.
Drawing figureDrawing(const std::string& name, const Figure& figure) {
    return {name, [figure](Canvas& canvas) {
                Figure copy = figure;
                drawFigure(canvas, copy, TitlePlacement::ClearOfYOffset);
            }};
}

Figure baseFigure(const char* title) {
    Figure f;
    f.axes.title = title;
    f.axes.xLabel = "x label";
    f.axes.yLabel = "y label";
    return f;
}

Figure heatMapFigure() {
    // Rows of 70 values, x running fastest, as the 70 by 40 image needs. The NaNs on the diagonal
    // are 40 cells without a value; the others stay within -1 to 1, the limits of image and colour
    // bar.
    Figure f = baseFigure("heat map");
    DoubleArray values;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 70; ++i) values.push_back(std::sin(i * 0.2) * std::cos(j * 0.15) + (i == j ? NAN : 0.0));
    addHeatImage(f.axes, newHeatImage(70, 40, values, 0.0, 70.0, 0.0, 40.0, -1.0, 1.0));
    f.axes.colorBar = true;
    f.axes.colorBarMin = -1.0;
    f.axes.colorBarMax = 1.0;
    f.axes.xTickRotation = 45.0;
    return f;
}

Figure linesFigure() {
    Figure f = baseFigure("lines, markers, rectangles\nand reference lines");
    f.axes.grid = true;
    DoubleArray x, y;
    // x runs from 0 to 19.95 and y between 1.9e5 and 2.1e5, so the rectangle and the text below
    // fall within the curve's range.
    for (int i = 0; i < 400; ++i) {
        x.push_back(i * 0.05);
        y.push_back(std::sin(i * 0.05) * 1e4 + 2e5);
    }
    LineSeries line = newLineSeriesXY(x, y, "r", 1.5);
    line.markerKind = 1;
    line.markerSize = 12.0;
    addLineSeries(f.axes, std::move(line));
    addAxisLine(f.axes, true, 2e5, colorByName("b"), 4.0);
    AxesRect rect;
    rect.x0 = 3.0;
    rect.x1 = 7.5;
    rect.y0 = 1.95e5;
    rect.y1 = 2.05e5;
    rect.fillColor = colorByName("y");
    rect.edgeColor = colorByName("k");
    rect.edgeWidth = 3.0;
    f.axes.rects.push_back(rect);
    addTextLabel(f.axes, 10.0, 2.0e5, "a text\nof two lines");
    return f;
}

// A grid of 60 by 40 points, x from 0 to 354 and y from -90 to 85.5, stored with x running
// fastest. The same field serves the filled and the line contours.
ContourSet field(bool lines) {
    ContourSet set;
    set.nx = 60;
    set.ny = 40;
    for (int k = 0; k < set.ny; ++k)
        for (int l = 0; l < set.nx; ++l) {
            set.x.push_back(l * 6.0);
            set.y.push_back(-90.0 + k * 4.5);
            // Row 20 has no values from column 31 on, so the contours must cope with a gap that
            // reaches the edge.
            set.z.push_back(std::sin(l * 0.1) * std::cos(k * 0.12) + ((k == 20 && l > 30) ? NAN : 0.0));
        }
    // Nine levels from -1 to 1. Steps of 0.25 add up exactly in binary; the small margin in the
    // limit would matter for a step such as 0.1, whose sum can pass 1.0 slightly.
    for (double v = -1.0; v <= 1.0001; v += 0.25) set.levels.push_back(v);
    set.asLines = lines;
    set.lineWidth = 3.3;
    set.color = colorByName("k");
    return set;
}

Figure filledContourFigure() {
    Figure f = baseFigure("filled contours");
    addContourSet(f.axes, field(false));
    f.axes.colorBar = true;
    // The bar's bounds come from the same levels as the contours, so the two cannot drift apart.
    f.axes.colorBarBounds = field(false).levels;
    return f;
}

Figure lineContourFigure() {
    Figure f = baseFigure("contour lines");
    addContourSet(f.axes, field(true));
    f.axes.hColorBar = true;
    f.axes.hColorBarMin = -1.0;
    f.axes.hColorBarMax = 1.0;
    return f;
}

Figure scatterFigure() {
    Figure f = baseFigure("scatter");
    DoubleArray x, y, c;
    for (int i = 0; i < 300; ++i) {
        // 37 and 360 have no common factor, so the 300 x values all differ, and neighbouring
        // points of the list lie far apart in the plot.
        x.push_back(std::fmod(i * 37.0, 360.0));
        y.push_back(std::fmod(i * 11.0, 180.0) - 90.0);
        c.push_back(std::sin(i * 0.3));
    }
    addScatterSeries(f.axes, newScatterSeries(x, y, c, 30.0, 1));
    // The second series swaps x and y and has no values to colour by, so it is drawn in the one
    // colour set on the next line.
    ScatterSeries bars = newScatterSeries(y, x, {}, 60.0, 3);
    bars.color = colorByName("g");
    addScatterSeries(f.axes, bars);
    f.axes.equalAspect = true;
    return f;
}

Figure textFigure() {
    Figure f = baseFigure("only texts, a smaller figure");
    // This size of its own makes the reused canvas take on other dimensions between figures.
    f.width = 1000;
    f.height = 700;
    f.axes.frame = false;
    f.axes.xTicksHidden = true;
    f.axes.yTicksHidden = true;
    TextLabel label;
    label.x = 0.5;
    label.y = 0.5;
    label.inAxes = true;
    label.text = "centred\ntext";
    label.font = 1;
    label.hAlign = TextAlignH::Center;
    label.color = colorByName("m");
    f.axes.texts.push_back(label);
    // push_back stored a copy, so the same label can be changed and added again; it keeps the
    // font, alignment and colour. Its new place lies outside the axes, where painted pixels must
    // be marked as well.
    label.text = "far beyond the axes, into the margin";
    label.x = -0.6;
    label.y = 1.3;
    f.axes.texts.push_back(label);
    return f;
}

// Static because the figure holds only a pointer to it, and the drawings use that pointer long
// after backgroundFigure has returned.
const BackgroundPicture& backgroundPicture() {
    static const BackgroundPicture picture = [] {
        BackgroundPicture p;
        p.width = 90;
        p.height = 45;
        for (int j = 0; j < p.height; ++j)
            for (int i = 0; i < p.width; ++i) {
                // The largest values are 178, 220 and 255, so the casts to a byte do not wrap.
                p.rgb.push_back(uint8_t(i * 2));
                p.rgb.push_back(uint8_t(j * 5));
                p.rgb.push_back(uint8_t(255 - i));
            }
        p.xOrigin = 2.0;
        p.xStep = 4.0;
        p.yOrigin = -88.0;
        p.yStep = 4.0;
        return p;
    }();
    return picture;
}

Figure backgroundFigure() {
    Figure f = baseFigure("background picture");
    f.axes.background = &backgroundPicture();
    f.axes.fillFace = true;
    f.axes.faceColor = {0.9f, 0.9f, 0.8f};
    f.axes.xLimitsSet = f.axes.yLimitsSet = true;
    // The limits reach beyond the picture, whose points run from 2 to 358 in x and -88 to 88 in y,
    // so the face colour shows around it.
    f.axes.xMin = -20.0;
    f.axes.xMax = 380.0;
    f.axes.yMin = -100.0;
    f.axes.yMax = 100.0;
    return f;
}

Drawing polarDrawing(bool gradient) {
    PolarFigure f;
    // Done first, so that the settings below replace the defaults. The white-disc variant sets no
    // disc colour and keeps the one from here.
    initPolarFigure(f);
    f.title = gradient ? "polar, viridis bar, faded" : "polar, white disc";
    f.bottomLabel = "bottom label";
    f.sideLabel = "side label";
    f.colourBarGradient = gradient;
    f.colourBarAlpha = gradient ? 0.4 : 1.0;
    f.angleCount = 361;
    f.radialCount = 50;
    // One run of 50 radial values for each of the 361 angles. Without the gradient all are NaN, so
    // there is no value to colour anywhere.
    for (int r = 0; r < f.angleCount; ++r)
        for (int b = 0; b < f.radialCount; ++b) f.values.push_back(gradient ? std::sin(r * 0.05) * b : NAN);
    f.vMin = -50.0;
    f.vMax = 50.0;
    f.rMin = 0.0;
    f.rMax = 50.0;
    if (gradient) {
        f.discRed = 0.8f;
        f.discGreen = 0.9f;
        f.discBlue = 1.0f;
    }
    f.rings = {10.0, 20.0, 40.0};
    f.spokes = {0.0, 90.0, 180.0, 270.0};
    f.spokeLabels = {"0", "90", "180", "270"};
    PolarSeries s;
    // The radius grows to 55.7, so the last five points lie beyond rMax.
    for (int i = 0; i < 40; ++i) {
        s.angle.push_back(i * 0.3);
        s.radius.push_back(5.0 + i * 1.3);
        s.values.push_back(i);
    }
    s.vMin = 0.0;
    s.vMax = 40.0;
    s.markerSize = 30.0;
    s.alpha = 0.7;
    f.series.push_back(s);
    PolarText t;
    t.angle = 1.0;
    t.radius = 30.0;
    t.text = "a polar text";
    f.texts.push_back(t);
    return {f.title, [f](Canvas& canvas) { drawPolarFigure(canvas, f); }};
}

// One shared set, built on first use. It must stay alive because the cascade figure passes its
// address to the drawing hook.
const qvbrin::CascadeSpectra& cascade() {
    static const qvbrin::CascadeSpectra spectra = [] {
        qvbrin::CascadeSpectra c;
        for (int v = 0; v < 120; ++v) c.velocities.push_back(-150.0 + v * 2.5);
        for (int k = 0; k < 12; ++k) {
            DoubleArray s;
            // Each spectrum is a bump of height 3 on a base of 4k, its centre moving three
            // channels per spectrum: from velocity -50 on base 0 for the first to 32.5 on base 44
            // for the last. All stay within the y limits of -5 to 55 used below.
            for (int v = 0; v < 120; ++v) s.push_back(k * 4.0 + 3.0 * std::exp(-std::pow((v - 40 - 3 * k) / 8.0, 2)));
            c.spectra.push_back(s);
        }
        c.bandScale = 1.0;
        return c;
    }();
    return spectra;
}

Figure cascadeFigure() {
    Figure f = baseFigure("spectrum cascade");
    f.axes.xLimitsSet = f.axes.yLimitsSet = true;
    f.axes.xMin = -160.0;
    f.axes.xMax = 160.0;
    f.axes.yMin = -5.0;
    f.axes.yMax = 55.0;
    f.axes.drawHook = qvbrin::drawPanelSpectra;
    // The hook's argument is a pointer to non-const data, hence the cast. The spectra themselves
    // are const, so a hook that wrote to them would be undefined behaviour.
    f.axes.drawHookArg = const_cast<qvbrin::CascadeSpectra*>(&cascade());
    return f;
}

Drawing spectraGridDrawing() {
    return {"spectra grid", [](Canvas& canvas) {
                std::vector<Axes> panels;
                // One panel per spectrum; the count must not exceed the 12 that cascade() builds,
                // since it is used as the index below.
                for (int k = 0; k < 12; ++k) {
                    Axes a;
                    a.xMin = -160.0;
                    a.xMax = 160.0;
                    a.yMin = -5.0;
                    a.yMax = 55.0;
                    a.xLimitsSet = a.yLimitsSet = true;
                    a.xTicksHidden = a.yTicksHidden = true;
                    addLineSeries(a, newLineSeriesXY(cascade().velocities, cascade().spectra[size_t(k)], "C0", 0.5));
                    panels.push_back(a);
                }
                qvbrin::drawSpectraGrid(canvas, panels, 2, "spectra grid");
            }};
}

// Neighbours in the list are of different kinds, so marks missed by one routine are not simply
// painted over by the same one. A new painting routine is covered only once a figure using it is
// added here.
std::vector<Drawing> paintedDrawings() {
    return {figureDrawing("heat map", heatMapFigure()),
            figureDrawing("lines", linesFigure()),
            figureDrawing("filled contours", filledContourFigure()),
            polarDrawing(true),
            figureDrawing("contour lines", lineContourFigure()),
            figureDrawing("scatter", scatterFigure()),
            polarDrawing(false),
            figureDrawing("background", backgroundFigure()),
            figureDrawing("cascade", cascadeFigure()),
            figureDrawing("texts", textFigure()),
            spectraGridDrawing(),
            figureDrawing("heat map again", heatMapFigure())};
}

TEST(CanvasReuse, EveryPaintedFigureThenAnEmptyFrameMatchesANewCanvas) {
    const std::vector<Drawing> drawings = paintedDrawings();
    Canvas reused;
    // The canvas is kept through the whole test, so each step also inherits the state left by the
    // ones before it.
    for (const Drawing& drawing : drawings) {
        drawing.draw(reused);
        expectSameAsNew(reused, drawing, "figure");
        // An empty frame of the same size: nothing of the figure may remain.
        const int32_t w = reused.width, h = reused.height;
        // Taken after the figure was drawn, so the frame has exactly its size and a change of
        // dimensions cannot hide pixels left behind.
        const Drawing empty{"empty frame", [w, h](Canvas& canvas) { resizeCanvas(canvas, w, h); }};
        empty.draw(reused);
        expectSameAsNew(reused, empty, "after " + drawing.name);
    }
    // Figure after figure, in the other order, with no empty frame between.
    for (size_t k = drawings.size(); k-- > 0;) {
        // The index runs from the last drawing down to 0; testing it before the decrement keeps
        // the unsigned value from wrapping inside the loop. Here each drawing has to clear the
        // figure before it by itself.
        drawings[k].draw(reused);
        expectSameAsNew(reused, drawings[k], "reversed");
    }
}

}  // namespace
}  // namespace qv
