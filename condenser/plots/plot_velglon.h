// The galactic-longitude stage that closes the condenser: from the velocity
// rows by galactic longitude that the archive stage kept (the mean spectrum of
// every whole longitude -180..180, the spectra behind each, the declination
// counts) it draws plots 510, 519, 520, 529, 530, 541, 550 and one spectrum
// plot 690 per observed longitude, and writes the velocity marker file and the
// velocity-count text file with its observing to-do list.
//
// Within a longitude row the bins run from the highest frequency to the
// lowest, so bin 0 is the most negative (approaching) velocity. Longitude
// grows to the left on every longitude axis: a point of longitude l sits at
// x = -l.
//
// The figure builders below return the figure that the stage saves, so tests
// read a plot's data before it is rendered.
#pragma once

#include <cstdint>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/canvas.h"
#include "plot/figure.h"
#include "plot/plot_context.h"
#include "plot/polar_figure.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::DoubleArray;
using qv::String;

// Longitude rows -180..180 and declination rows -90..90 of the kept crossing.
constexpr int64_t kGLonRows = 361;
constexpr int64_t kGalDecRows = 181;

// The values every plot of the stage shares, computed once at its entry.
struct VelGLonSummary {
    int64_t bins = 0;          // velocity bins of each longitude row
    int64_t nonZero = 0;       // longitudes with spectra
    double powerMax = 0.0;     // largest value of the rows (NaN never enters)
    double powerMin = 0.0;     // smallest value of the rows
    double velocitySpan = 0.0; // km/s, velocity of the outermost bin
};
VelGLonSummary summarizeVelGLon(const GalCrossingVelocities& crossing, double freqCenter, double dopplerSpanD2);

// The lower and upper velocity edge (km/s) of every longitude index j
// (longitude j - 180): the most negative and the most positive velocity whose
// bin reaches the threshold; NaN where the longitude has no spectra or no
// qualifying bin (or only bin 0 qualifies).
struct VelocityEdges {
    DoubleArray upper;
    DoubleArray lower;
    double threshold = 0.0;
    String caption;  // appended to the y labels of plots 541 and 550
};
VelocityEdges velGLonEdges(const Settings& settings, const GalCrossingVelocities& crossing,
                           const VelGLonSummary& summary, double freqCenter, double freqStep);

// The galactic-longitude x axis: -180..180 fixed, ticks labelled 180 .. -180.
void setGLonAxis(qv::Axes& axes);

// Name of the velocity marker file: the .qvb name without ".qvb", "_p" (or
// "_n" below zero), powerMax in "%06f", ".velPowerMax".
String velPowerMaxFileName(const String& qvbFileName, double powerMax);

// The whole text of "qvMerk519velGLonCount.txt": the count table with its
// bars, then the observing to-do list for the longitudes with 15 spectra or
// fewer.
String velGLonCountText(const GalCrossingVelocities& crossing);

// Plot 690's file name of longitude index j, and the longitude tag of its
// label ("-005", "+000").
String velGLonSpectrumTag(int64_t j);
String velGLonSpectrumFileName(int64_t j);

// The figures of the stage, neither printed nor saved.
qv::Figure newVelGLonFigure(const CondenserState& state, const qv::PlotContext& plots,
                            const VelGLonSummary& summary);  // 510
qv::Figure newVelGLonCountFigure(const CondenserState& state, const qv::PlotContext& plots,
                                 const VelGLonSummary& summary);  // 519
qv::Figure newGalDecGLonFigure(const CondenserState& state, const qv::PlotContext& plots);  // 530
qv::Figure newVelGLonEdgesFigure(const qv::PlotContext& plots, const VelocityEdges& edges);  // 541
qv::Figure newGalRotFigure(const qv::PlotContext& plots, const VelocityEdges& edges);  // 550
qv::Figure newVelGLonSpectrumFigure(const CondenserState& state, const qv::PlotContext& plots,
                                    const VelGLonSummary& summary, int64_t j);  // 690

// Plots 520 (counts false: the mean spectra) and 529 (counts true: the
// spectra counts): a polar figure whose image holds one value per longitude
// and velocity bin, as its fraction of the colour bar's range.
qv::PolarFigure newVelGLonPolarFigure(const CondenserState& state, const qv::PlotContext& plots,
                                      const VelGLonSummary& summary, const String& fileName, bool counts);
// Prints the plotting line, draws the polar figure on the canvas and queues it.
void plotVelGLonPolar(const CondenserState& state, qv::PlotContext& plots, const VelGLonSummary& summary,
                      const String& fileName, bool counts);

// The stage: does nothing when the kept crossing has no bins or no spectra;
// otherwise draws each requested plot of 510 .. 690 in order. Its "plotting"
// lines all show the countdown as it stood; the countdown is not changed.
void plotVelGLon(const Settings& settings, const CondenserState& state, qv::PlotContext& plots);

}  // namespace qvmerk
