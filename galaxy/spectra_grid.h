// The pieces of the longitude spectra plots: the common y range of the
// panels, one small spectrum panel per longitude, the grid of panels ten to a
// row, and the drawing of a cascade, in which many spectra share one axes box
// and each hides what lies just under it.
#pragma once

#include <cstdint>
#include <vector>

#include "galaxy/state.h"
#include "plot/canvas.h"
#include "plot/figure.h"
#include "plot/plot_context.h"

namespace qvbrin {

// The common y range of the spectrum panels: yMax = 1.01 x the largest value
// of velGLonP180 (from -1e300), yMin = 0.99 x the smallest (from 1e300), NaN
// passed over; maxLongitude is column - 180 of the first column (0 .. 360,
// each searched row by row) holding the largest value, -180 when none does.
struct SpectraLimits {
    double yMin = 0.0;
    double yMax = 0.0;
    int64_t maxLongitude = -180;
};
SpectraLimits spectraLimits(const GalDataSet& data);
// The same, after printing the count of longitudes with spectra, the
// longitude of the largest value and both limits.
SpectraLimits spectraYLimits(const GalDataSet& data);

// A longitude column as its panels and plots show it: "+%03d" of column - 180
// from column 180 on, "-%03d" of 180 - column below.
String spectrumLongitudeText(int64_t column);

// One panel: the column's spectrum over the velocity axis (blue "C0", 0.5 pt)
// in yMin .. yMax when the column has spectra, else empty with x -0.055 ..
// 0.055 and y 0 .. 1; no ticks; a blue zero-velocity line; "gLon" at the
// upper left and the longitude at the upper right in the 5-pt font.
qv::Axes newGLonSpectrumPanel(const GalDataSet& data, int64_t column, double yMin, double yMax);

// Canvas of a spectra grid, and where panel index of a grid of rows rows
// sits on it: ten panels to a row, w = 2325 / 11.8 px wide, h = 1386 /
// ((rows - 1) x 0.2 + rows) px high, gaps of 0.2 panel.
constexpr int32_t kSpectraGridWidth = 4400;
constexpr int32_t kSpectraGridHeight = 2600;
struct PanelBox {
    double left, top, right, bottom;
};
PanelBox spectraPanelBox(int64_t index, int32_t rows);

// Draws the panels (their limits are set on the way) and the title on the
// canvas, sized anew to the grid canvas.
void drawSpectraGrid(qv::Canvas& canvas, std::vector<qv::Axes>& panels, int32_t rows, const String& title);
// The same as a picture queued under fileName: the grid rides in a figure of
// its own (saveFigureDrawnBy), so a writer thread draws it when the context
// draws on writers, and the main thread goes on meanwhile.
void renderSpectraGrid(qv::PlotContext& plots, const String& fileName, int32_t rows, std::vector<qv::Axes>&& panels,
                       const String& title);

// What a cascade's axes draw: the spectra in drawing order over the velocity
// axis, and the band scale (each band reaches 3 x bandScale data units below
// its curve).
struct CascadeSpectra {
    std::vector<DoubleArray> spectra;
    DoubleArray velocities;
    double bandScale = 0.0;
};

// Queues a cascade figure (its axes without a drawing hook) whose hook is
// drawPanelSpectra over the spectra: the spectra ride in the figure's own
// record, so a writer thread can draw it when the context draws on writers.
void saveCascadeFigure(qv::PlotContext& plots, qv::Figure figure, CascadeSpectra&& spectra);

// The drawing hook of a cascade (arg is a CascadeSpectra): each spectrum in
// turn as a black 0.5 pt line inside the box, then a white band from the
// curve down 3 x bandScale, pixel column by pixel column, over the velocity
// range only. Nothing is drawn with fewer than two velocities or a velocity
// or x span that is zero or not finite.
void drawPanelSpectra(qv::Canvas& canvas, const qv::Axes& axes, double left, double top, double right,
                      double bottom, void* arg);

}  // namespace qvbrin
