/*
 * Lays out small longitude spectra as a grid ten panels wide and draws cascades of spectra in
 * which later curves hide earlier ones. Both kinds of picture travel the same way: the payload
 * goes into the figure's own record, the figure is queued with a draw function, and that function
 * takes the payload back out by casting to the type that was stored. Whatever a draw needs must be
 * in the record when the figure is queued, because the draw function receives nothing but the
 * canvas and the figure.
 */
#include "galaxy/spectra_grid.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>

#include "plot/fonts.h"
#include "plot/png_writers.h"
#include "plot/polar_figure.h"
#include "plot/render.h"
#include "plot/stroke.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

constexpr double kThinLinePx = 2.0833333333333335;  // 0.5 pt
// Ten panels and the nine gaps between them, each gap 0.2 of a panel, fill 2325 px: 10 + 9 x 0.2 =
// 11.8 panel widths.
constexpr double kPanelWidth = 197.03389830508473;  // 2325 / 11.8
constexpr double kGridLeft = 1075.0;
constexpr double kGridTop = 616.0;
constexpr double kGridHeight = 1386.0;
constexpr double kPanelStep = 1.2;  // panel plus gap, in panels
constexpr int32_t kPanelFont = 3;   // 5 pt
constexpr int32_t kTitleFont = 1;   // 12 pt

bool finite2(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

// NaN fails both comparisons, so an empty or all-NaN map leaves hi and lo at their starting
// values. The factors widen the range only for positive extremes: values 1.0 .. 2.0 give limits
// 0.99 .. 2.02.
SpectraLimits spectraLimits(const GalDataSet& data) {
    double hi = -1e300, lo = 1e300;
    for (double v : data.velGLonP180) {
        if (v > hi) hi = v;
        if (v < lo) lo = v;
    }
    SpectraLimits limits;
    limits.yMax = hi * 1.01;
    limits.yMin = lo * 0.99;
    const int64_t rows = data.fileFreqBinQty;
    bool found = false;
    // Exact comparison works because hi was copied from this array. Columns form the outer loop,
    // so a maximum shared by several longitudes is reported at the most negative one.
    for (int64_t c = 0; c < kLonColumns && !found; ++c)
        for (int64_t r = 0; r < rows && !found; ++r)
            if (data.velGLonP180[size_t(r * kLonColumns + c)] == hi) {
                limits.maxLongitude = c - 180;
                found = true;
            }
    return limits;
}

SpectraLimits spectraYLimits(const GalDataSet& data) {
    const SpectraLimits limits = spectraLimits(data);
    qv::printOut("                         velGLonP180CountNonzero = %lld of 361\n",
                 (long long)data.velGLonP180CountNonzero);
    qv::printOut("                         gLon of maximum spectrum value = %lld\n", (long long)limits.maxLongitude);
    qv::printOut("                         yLimMax = %s\n                         yLimMin = %s\n",
                 qv::formatFloatRepr(limits.yMax).c_str(), qv::formatFloatRepr(limits.yMin).c_str());
    return limits;
}

// The sign is written apart from the number so that the zero padding covers the digits alone:
// column 175 gives "-005", column 180 "+000" and column 360 "+180".
String spectrumLongitudeText(int64_t column) {
    if (column > 179) return qv::formatString("+%03d", int(column - 180));
    return qv::formatString("-%03d", int(180 - column));
}

// The column must lie in 0 .. 360, since it indexes the arrays unchecked. A column without spectra
// ignores yMin and yMax but still gets its zero line and labels, so it keeps a recognisable place
// in the grid.
qv::Axes newGLonSpectrumPanel(const GalDataSet& data, int64_t column, double yMin, double yMax) {
    qv::Axes axes;
    qv::initAxes(axes);
    if (data.velGLonP180Count[size_t(column)] != 0) {
        const int64_t rows = data.fileFreqBinQty;
        DoubleArray y(static_cast<size_t>(rows));
        // The map is row-major with 361 values to a row, so one longitude is gathered with a
        // stride of 361: bin 2 of column 180 sits at 2 x 361 + 180 = 902.
        for (int64_t r = 0; r < rows; ++r) y[size_t(r)] = data.velGLonP180[size_t(r * kLonColumns + column)];
        qv::addLineSeries(axes, qv::newLineSeriesXY(data.velocityAxis, y, "C0", 0.5));
        axes.xMin = -data.velocitySpanMax;
        axes.xMax = data.velocitySpanMax;
        axes.yMin = yMin;
        axes.yMax = yMax;
    } else {
        // A symmetric range of non-zero width, so the velocity 0 line runs down the middle of the
        // empty panel.
        axes.xMin = -0.055;
        axes.xMax = 0.055;
        axes.yMin = 0.0;
        axes.yMax = 1.0;
    }
    axes.xLimitsSet = true;
    axes.yLimitsSet = true;
    // Given but empty tick lists: the panels show no ticks.
    axes.xTicksSet = true;
    axes.yTicksSet = true;
    qv::addAxisLine(axes, false, 0.0, qv::ColorRgb{0.0f, 0.0f, 1.0f}, kThinLinePx);
    axes.texts.push_back(qv::newTextAnnotation(0.02, 0.85, "gLon", qv::TextAlignH::Left, kPanelFont));
    axes.texts.push_back(
        qv::newTextAnnotation(0.99, 0.85, spectrumLongitudeText(column), qv::TextAlignH::Right, kPanelFont));
    return axes;
}

// Rows must be at least 1, or the height turns negative. With rows = 2, h = 1386 / 2.2 = 630;
// index 13 is then column 3 of row 1, with left = 1075 + 3 x 236.44 = 1784.32, top = 616 + 756 =
// 1372 and bottom = 2002.
PanelBox spectraPanelBox(int64_t index, int32_t rows) {
    // The 0.2 here and kPanelStep describe the same gap and must change together, or the last row
    // no longer ends at 616 + 1386 = 2002.
    const double h = kGridHeight / (double(rows - 1) * 0.2 + double(rows));
    PanelBox box;
    box.left = kGridLeft + double(index % 10) * kPanelWidth * kPanelStep;
    box.top = kGridTop + double(index / 10) * h * kPanelStep;
    box.right = box.left + kPanelWidth;
    box.bottom = box.top + h;
    return box;
}

void drawSpectraGrid(qv::Canvas& canvas, std::vector<qv::Axes>& panels, int32_t rows, const String& title) {
    // Resized before anything is drawn, because the boxes and the title position are absolute
    // pixels of this canvas size.
    qv::resizeCanvas(canvas, kSpectraGridWidth, kSpectraGridHeight);
    // A panel's position in the vector alone decides its place, so rows must cover them all: 37
    // panels need rows = 4, and with fewer the surplus falls below the grid area.
    for (size_t i = 0; i < panels.size(); ++i) {
        const PanelBox box = spectraPanelBox(int64_t(i), rows);
        qv::renderAxesInBox(canvas, panels[i], box.left, box.top, box.right, box.bottom);
    }
    // 2200 is half the canvas width; the title is centred on the canvas, not on the panels, which
    // span 1075 .. 3400.
    qv::drawText(canvas, 2200.0, 436.0, title, kTitleFont, qv::ColorRgb{0.0f, 0.0f, 0.0f}, 0.0,
                 qv::TextAlignH::Center, qv::TextAlignV::Top, qv::LineAlign::Centered);
}

namespace {

// What a grid figure carries in its own record.
struct SpectraGridRecord {
    // Must stay copyable, since std::any accepts only copyable types.
    std::vector<qv::Axes> panels;
    int32_t rows = 0;
    String title;
};

// Draws a grid figure; the panels are copied, since drawing sets their limits
// and the figure is only read.
void drawSpectraGridFigure(qv::Canvas& canvas, const qv::Figure& figure) {
    // The record must be the one renderSpectraGrid stored: this form of any_cast gives null for
    // any other type, and the result is dereferenced at once.
    const SpectraGridRecord& grid = *std::any_cast<SpectraGridRecord>(&figure.ownRecord);
    std::vector<qv::Axes> panels = grid.panels;
    drawSpectraGrid(canvas, panels, grid.rows, grid.title);
}

// What a cascade figure carries in its own record: the spectra, shared so
// that the figure copy made for drawing does not copy them, and where the
// title goes.
struct CascadeRecord {
    std::shared_ptr<const CascadeSpectra> spectra;
    // Taken from the plot context when the figure is queued, since the draw function has no
    // context to ask.
    qv::TitlePlacement placement = qv::TitlePlacement::AboveBox;
};

// Draws a cascade figure: a copy of it with the drawing hook over the spectra.
void drawCascadeFigure(qv::Canvas& canvas, const qv::Figure& figure) {
    // This copy keeps an owner of the spectra for the whole draw; the hook argument below is a
    // bare pointer, and the drawn figure gives up its own share of the record.
    const CascadeRecord record = *std::any_cast<CascadeRecord>(&figure.ownRecord);
    qv::Figure drawn = figure;
    drawn.ownRecord.reset();
    drawn.axes.drawHook = drawPanelSpectra;
    // The hook only reads its argument.
    drawn.axes.drawHookArg = const_cast<CascadeSpectra*>(record.spectra.get());
    qv::drawFigure(canvas, drawn, record.placement);
}

}  // namespace

void renderSpectraGrid(qv::PlotContext& plots, const String& fileName, int32_t rows, std::vector<qv::Axes>&& panels,
                       const String& title) {
    // A figure whose canvas, margins included, is the grid canvas, so the
    // writers' memory budget counts the grid right.
    qv::Figure carrier;
    carrier.fileName = fileName;
    carrier.width = kSpectraGridWidth - 2 * qv::kFigureOriginX;
    carrier.height = kSpectraGridHeight - 2 * qv::kFigureOriginY;
    // The panels move into the record, so the caller must not rely on its vector afterwards; the
    // title is copied.
    carrier.ownRecord = SpectraGridRecord{std::move(panels), rows, title};
    qv::saveFigureDrawnBy(plots, std::move(carrier), drawSpectraGridFigure);
}

// Replaces whatever record the figure already carried. The hook is left to drawCascadeFigure,
// which installs it on its own copy at draw time, so no bare pointer to the spectra is queued.
void saveCascadeFigure(qv::PlotContext& plots, qv::Figure figure, CascadeSpectra&& spectra) {
    figure.ownRecord =
        CascadeRecord{std::make_shared<const CascadeSpectra>(std::move(spectra)), plots.titlePlacement};
    qv::saveFigureDrawnBy(plots, std::move(figure), drawCascadeFigure);
}

// The order of work does the hiding: each band is painted after its own line and before the next
// spectrum, so it fades the curves drawn earlier and the lower edge of its own line, while later
// curves stay on top. Reordering the spectra changes what is visible.
void drawPanelSpectra(qv::Canvas& canvas, const qv::Axes& axes, double left, double top, double right,
                      double bottom, void* arg) {
    const CascadeSpectra& cascade = *static_cast<const CascadeSpectra*>(arg);
    const DoubleArray& v = cascade.velocities;
    const size_t n = v.size();
    if (cascade.spectra.empty() || n < 2) return;
    const double xSpan = axes.xMax - axes.xMin;
    const double ySpan = axes.yMax - axes.yMin;
    const double vSpan = v[n - 1] - v[0];
    // Each span is a divisor below. Negative spans pass, since the mappings and the min/max pairs
    // also work for reversed axes or falling velocities.
    if (!std::isfinite(xSpan) || xSpan == 0.0 || !std::isfinite(vSpan) || vSpan == 0.0) return;
    if (!std::isfinite(ySpan) || ySpan == 0.0) return;
    const double a = right - left;
    const double b = bottom - top;
    auto px = [&](double t) { return (t - axes.xMin) / xSpan * a + left; };
    // Pixel rows grow downward, so yMin maps to bottom: with top 100, bottom 300 and y 0 .. 10,
    // the value 2.5 lands at 300 - 0.25 x 200 = 250.
    auto py = [&](double t) { return bottom - (t - axes.yMin) / ySpan * b; };
    // Clamped while still 64-bit, so that a box far outside the canvas does not overflow the
    // narrowing to 32 bits.
    const int32_t clipMinX = int32_t(std::clamp<int64_t>(qv::pixelFloor(left), -1, canvas.width));
    const int32_t clipMinY = int32_t(std::clamp<int64_t>(qv::pixelFloor(top), -1, canvas.height));
    const int32_t clipMaxX = int32_t(std::clamp<int64_t>(qv::pixelCeil(right), -1, canvas.width));
    const int32_t clipMaxY = int32_t(std::clamp<int64_t>(qv::pixelCeil(bottom), -1, canvas.height));
    // Pixel columns of the band: inside the box and over the velocity range.
    const double xa = px(v[0]), xb = px(v[n - 1]);
    // The range is half-open and may come out empty, in which case the band loop does nothing.
    int64_t firstColumn = std::max(qv::pixelFloor(left), qv::pixelFloor(std::min(xa, xb)));
    int64_t endColumn = std::min(qv::pixelCeil(right), qv::pixelCeil(std::max(xa, xb)));
    firstColumn = std::max<int64_t>(firstColumn, 0);
    endColumn = std::min<int64_t>(endColumn, canvas.width);
    const int64_t firstRow = std::max<int64_t>(qv::pixelFloor(top), 0);
    const int64_t endRow = std::min<int64_t>(qv::pixelCeil(bottom), canvas.height);
    const double bandDepth = 3.0 * cascade.bandScale;
    float* const rgb = canvas.rgb.data();
    const size_t rowFloats = size_t(canvas.width) * 3;
    constexpr qv::ColorRgb kWhite{1.0f, 1.0f, 1.0f};

    std::vector<qv::StrokeSegment> segments;
    for (const DoubleArray& s : cascade.spectra) {
        // A spectrum shorter than the velocity axis still gets its line over the shared points;
        // values past the axis are ignored.
        const size_t count = std::min(n, s.size());
        if (count < 2) continue;
        // The curve as one stroke, the same pixels as its segments drawn one
        // by one and blended together.
        segments.clear();
        for (size_t j = 0; j + 1 < count; ++j) {
            const double x0 = px(v[j]), y0 = py(s[j]), x1 = px(v[j + 1]), y1 = py(s[j + 1]);
            // A segment with a non-finite end is dropped, which leaves a gap in the curve.
            if (!finite2(x0, y0) || !finite2(x1, y1)) continue;
            segments.push_back({qv::clampPixel(x0), qv::clampPixel(y0), qv::clampPixel(x1), qv::clampPixel(y1)});
        }
        qv::strokeAndBlend(canvas, segments.data(), segments.size(), kThinLinePx, qv::ColorRgb{0.0f, 0.0f, 0.0f},
                           clipMinX, clipMinY, clipMaxX, clipMaxY);
        if (s.size() < n) continue;  // a short spectrum has no band to interpolate
        for (int64_t column = firstColumn; column < endColumn; ++column) {
            // Fractional spectrum index at the pixel centre; NaN fails the test.
            const double g = (xSpan * ((double(column) + 0.5 - left) / a) + axes.xMin - v[0]) / vSpan * double(n - 1);
            if (!(g >= 0.0 && g <= double(n - 1))) continue;
            // At the last velocity g equals n - 1; holding k at n - 2 gives f = 1 and keeps s[k +
            // 1] inside the array.
            const size_t k = std::min(size_t(g), n - 2);
            const double f = g - double(k);
            const double value = s[k] * (1.0 - f) + s[k + 1] * f;
            const double yA = py(value), yB = py(value - bandDepth);
            if (!finite2(yA, yB)) continue;
            const double lo = std::min(yA, yB), hi = std::max(yA, yB);
            const int64_t rowStart = std::max(firstRow, qv::pixelFloor(lo));
            const int64_t rowEnd = std::min(endRow, qv::pixelCeil(hi));
            // Each pixel fades toward white by its share of the band (a white
            // blend of that coverage); the tiles of the faded rows are marked
            // once for the column.
            int64_t firstFaded = -1, lastFaded = -1;
            for (int64_t row = rowStart; row < rowEnd; ++row) {
                // The overlap of this pixel row with the band: for a band from 10.25 to 12, row 10
                // gets 11 - 10.25 = 0.75 and row 11 gets 1.
                const double fraction = std::min(double(row + 1), hi) - std::max(double(row), lo);
                if (!(fraction > 0.0)) continue;
                qv::paintCoverage(rgb + size_t(row) * rowFloats + size_t(column) * 3, float(std::min(fraction, 1.0)),
                                  kWhite, 1.0f);
                if (firstFaded < 0) firstFaded = row;
                lastFaded = row;
            }
            if (firstFaded >= 0)
                qv::markInkTiles(canvas, int32_t(column), int32_t(firstFaded), int32_t(column), int32_t(lastFaded));
        }
    }
}

}  // namespace qvbrin
