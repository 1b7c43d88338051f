// Spectra heat maps: one image column per sample (or per drift-scan bin),
// one image row per frequency bin, each cell coloured by its value, with a
// colour bar beside the axes.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/figure.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::SpectraMatrix;
using qv::String;

// Draws spectra (one row per sample, one value per bin) as a heat map. The
// caller has passed the plot gate.
//   fileName    PNG file; "IRa.png" or "IGLon.png" in it selects the x axis
//               of the drift scans (hours of right ascension, degrees of
//               galactic longitude)
//   xName       sample word of the x label ("RawRaw", "Raw", "Ant", "Ref");
//               "Raw" and "RawRaw" label the columns with raw sample times,
//               the others with the times of the Ant samples, whose rows
//               every Ant-side and Ref matrix follows
//   lastIndex   the number shown after "last=" in the x label
//   yText       y label as the caller built it (signal word + Doppler text)
//   markMaxima  green dots at each sample's highest bin, yellow dots at every
//               cell holding the overall maximum
//   rawBins     the y ticks count the bins of a raw spectrum instead of the
//               bins of the Ant-side Doppler band
void plotSpectraHeatMap(const Settings& settings, CondenserState& state, qv::PlotContext& plots,
                        const String& fileName, const SpectraMatrix& spectra, const String& xName,
                        int64_t lastIndex, const String& yText, bool markMaxima, bool rawBins);

// The figure plotSpectraHeatMap saves, built but neither printed nor saved.
qv::Figure newSpectraHeatMapFigure(const Settings& settings, const CondenserState& state,
                                   const qv::PlotContext& plots, const String& fileName,
                                   const SpectraMatrix& spectra, const String& xName, int64_t lastIndex,
                                   const String& yText, bool markMaxima, bool rawBins);

// The gate of plotNumber, then plotSpectraHeatMap with the same arguments.
void plotHeatMapIfRequested(const Settings& settings, CondenserState& state, qv::PlotContext& plots,
                            int64_t plotNumber, const String& fileName, const SpectraMatrix& spectra,
                            const char* xName, int64_t lastIndex, const String& yText, bool markMaxima,
                            bool rawBins);

// The smallest and largest values of the spectra that are not NaN (INFINITY
// and -INFINITY when there is none), scanned in 64 x 64 tiles; of equal
// extremes, such as -0 and 0, the first in that order wins. Up to `threads`
// threads share the work; the result is the same for any count.
struct SpectraValueRange {
    double min = INFINITY;
    double max = -INFINITY;
};
SpectraValueRange spectraValueRange(const SpectraMatrix& spectra, int32_t threads);

// The markers of a heat map's maxima: each sample's highest bin (the first
// of equal ones; 0 where a NaN leads), and every cell, in sample then bin
// order, equal to the largest value of the matrix. Up to `threads` threads
// share the work; the result is the same for any count.
struct SpectraMaxima {
    qv::DoubleArray bestBins;
    qv::DoubleArray overallSamples, overallBins;
};
SpectraMaxima spectraMaxima(const SpectraMatrix& spectra, int32_t threads);

// The colour range of a heat map: each value of -qvMerkHeatVMinMaxL above 0
// fixes its bound, else the data's smallest or largest value that is not
// NaN; with no such value the data bounds are 0 and 1.
struct HeatRange {
    double vMin = 0.0;
    double vMax = 1.0;
};
HeatRange heatColourRange(std::span<const double> heatVMinMax, double dataMin, double dataMax);

}  // namespace qvmerk
