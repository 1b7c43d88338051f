// Baselines and the baseline-divided signals:
//   AntB  = Ant divided by (or, with -qvMerkUseRefSub, minus) its own
//           per-sample baseline (bands of -qvMerkAntBaselineFreqBinsFracL);
//   AntRA = Ant divided by (or minus) the Ref spectrum of the same sample;
//   AntRB = AntRA divided by (or minus) its own baseline (bands of
//           -qvMerkAntRABaselineFreqBinsFracL).
// In division mode a divisor list holding an exact 0.0 (the AntB baselines,
// every Ref value) is lifted by 1e-30 as a whole; AntRB has no such guard.
// The signal selection then copies the one signal that every later stage
// works on (AntX) and names it.
#pragma once

#include <cstdint>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// Signal codes of -qvMerkAntXInput and of plot 399.
constexpr int64_t kSignalAnt = 0;
constexpr int64_t kSignalRef = 2;
constexpr int64_t kSignalAntB = 4;
constexpr int64_t kSignalAntRA = 5;
constexpr int64_t kSignalAntRB = 6;
constexpr int64_t kCapture399Ant = 10;
constexpr int64_t kCapture399Ref = 12;
constexpr int64_t kCapture399AntB = 14;
constexpr int64_t kCapture399AntRB = 16;

// The AntB stage: antBaseline, antB, antBAvg, antBMax and the two ByFreq
// spectra, with plots 241 047 247 347 357 057 257.
void createAntB(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

// The plot-399 capture: when the signal code of -qvMerk399SignalSampleByFreqBinL
// is code and nothing has been captured yet, signalSample399 takes the row
// clamp(sample, 0, rows - 1) of source (zeros of the row length without
// rows) and signalSample399Number that row number.
void capture399(const Settings& settings, CondenserState& state, int64_t code, const SpectraMatrix& source);

// The automatic AntX choice when -qvMerkAntXInput is -1: AntRB (6) with two
// or more REF samples, else AntB (4), with its console line; the code in
// force goes into antXInput.
void chooseAntXInput(const Settings& settings, CondenserState& state);

// Driver stage after AntB: the automatic choice, then the captures of codes
// 14, 10 and 12.
void antXChoiceStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

// AntRA (plots 061 261 361) and AntRB (262 067 267 367 377 077 277), then the
// capture of code 16.
void createAntRA(const Settings& settings, CondenserState& state, qv::PlotContext& plots);
void createAntRB(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

// antX = a copy of the chosen signal, signalNames = its two names; the five
// candidate signals are released. An unsupported code stops the run.
void selectAntX(CondenserState& state);

}  // namespace qvmerk
