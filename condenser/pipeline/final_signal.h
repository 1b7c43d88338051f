// The final signal AntXTVT after the second tilt correction: whole samples
// plucked by their maximum, mean or number; every value clipped to a band;
// the heat map smoothed by a separable five-tap filter; the bins cut to a
// chosen band (the frequency axis moves with it); and the three summary
// columns of qvMerkOut (centre of mass on the Doppler axis, level-scaled mean
// and maximum). The plot stages around them draw the AntXTV and AntXTVT plots
// in their fixed order and start the exports of plot 087.
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// Keeps the masked-in rows of qvMerkOut, antFileIndex, antRawIndex, antXTV and
// antXTVT; antLen and antLast follow and the Ant sample axis is rebuilt at its
// next use. Stops the run when no sample is left.
void pluckAntXTVTApply(CondenserState& state, const ByteArray& keep);

// The three pluck stages, each when its options hold an entry.
void antXTVTPluckStages(const Settings& settings, CondenserState& state);

// Every value below low becomes low, then every value above high becomes high;
// NaN stays.
void clipValues(std::span<double> values, double low, double high);

// The tap index j of an axis of n entries, mirrored at both ends without
// repeating the edge entry: -1 reads 1, n reads n - 2. An axis of one entry
// reads entry 0.
int64_t mirrorIndex(int64_t j, int64_t n);

// Smooths the image (rows by bins) in place with filter number 1, 2, 11, 22,
// 111 or 222 (box or binomial kernel, one to three passes, each along the
// bins and then along the rows). False for any other number, which leaves the
// values alone.
bool smoothImage(SpectraMatrix& image, int64_t filter);

// The band of the bin clip: the first kept bin a and the end b (bins a to
// b - 1 stay). Stops the run on a band that starts below 0, ends at or beyond
// the bin count, or keeps fewer than two bins.
void checkBinClipBand(int64_t a, int64_t b, int64_t binQty);
// Cuts antXTVT to bins a .. b - 1 and moves the Ant-side frequency axis:
// fileFreqMin and fileFreqMax become the frequencies of the first and last
// kept bin, freqCenter their middle, dopplerSpanD2 half their distance and
// fileFreqBinQty b - a. The band must have passed checkBinClipBand.
void clipAntXTVTBins(CondenserState& state, int64_t a, int64_t b);

// ((v * L0) / L2) + L1 - L3; v unchanged without four levels.
double levelTransform(double v, std::span<const double> levels);
// Centre of mass of a spectrum on the Doppler axis: (sum j * v / sum v) *
// freqStep - dopplerSpanD2, bins j counted from 0.
double centreOfMassDoppler(std::span<const double> spectrum, double freqStep, double dopplerSpanD2);
// Columns 18 (level-scaled mean) and 9 (centre of mass) of every row.
void fillMeanAndCentreColumns(const Settings& settings, CondenserState& state);
// Column 19 (level-scaled maximum) of every row.
void fillMaximumColumn(const Settings& settings, CondenserState& state);

// Driver stages, in their order after createAntXTVT and the plucks:
// plots 082 282 383 394 of AntXTV, which is then emptied;
void antXTVPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);
// the clip and the smoothing;
void clipAndSmoothStage(const Settings& settings, CondenserState& state);
// plots 086 096 386 396 391 392 399 of the full band;
void antXTVTFullBandPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);
// the bin clip, ending with a second rawPlotPrep;
void binClipStage(const Settings& settings, CondenserState& state);
// plots 087 (with its exports) 088 287 387 388 097 098 297 397 398 and the
// summary columns 9, 18 and 19.
void antXTVTFinalPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

}  // namespace qvmerk
