#include "condenser/plots/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "condenser/core/settings.h"
#include "plot/ticks.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// Rotation of the sample-number tick labels, degrees.
constexpr double kSampleTickRotation = 45.0;
// The last tick sits on the last sample; its label stays empty when the tick
// before it lies above this fraction of the last sample number.
constexpr double kCrowdedLastTickFraction = 0.975;
// Range of the Ant axis ticks: 5 % past both ends of the samples, or this
// half range round a single sample.
constexpr double kAntAxisMargin = 0.05;
constexpr double kSingleSampleHalfRange = 0.055;

// "1,234  13:45", preceded by the raw sample number and two blanks when the
// raw number is shown.
String antTickLabel(const Settings& settings, const CondenserState& state, int64_t antIndex,
                    const SampleTimeList& times, bool showRaw) {
    String label;
    if (showRaw) label = qv::formatThousands(antSampleRawNumber(settings, state, antIndex)) + "  ";
    return label + qv::formatThousands(antIndex) + "  " + sampleTimeLabel(times, antIndex);
}


void fillAntAxisCache(const Settings& settings, CondenserState& state) {
    const int64_t n = state.antLen;
    const int64_t last = n - 1;
    const bool showRaw = settings.qvMerkRawDispIndex != 0;
    const SampleTimeList times = antSampleTimes(state);

    DoubleArray ticks = n >= 2 ? qv::niceTicks(-kAntAxisMargin * double(last), (1.0 + kAntAxisMargin) * double(last))
                               : qv::niceTicks(-kSingleSampleHalfRange, kSingleSampleHalfRange);
    // Every tick but the last: keep those whose whole part is a sample number.
    DoubleArray keptTicks;
    StringList keptLabels;
    for (size_t i = 0; i + 1 < ticks.size(); ++i) {
        const int64_t t = qv::truncToInt64(ticks[i]);
        if (t < 0 || t > last) continue;
        keptTicks.push_back(ticks[i]);
        keptLabels.push_back(antTickLabel(settings, state, t, times, showRaw));
    }
    // The last tick is moved onto the last sample.
    keptTicks.push_back(double(last));
    keptLabels.push_back(lastTickCrowded(keptTicks, last) ? String()
                                                          : antTickLabel(settings, state, last, times, showRaw));

    state.antAxisTicks = keptTicks;
    state.antAxisLabels = keptLabels;
    state.antAxisXLabel = String(showRaw ? "Raw Sample Number + " : "") + "Ant Sample Number (last=" +
                          qv::formatThousands(last) + ") with UTC Hour:Min (last=" + sampleTimeLabel(times, -1) +
                          ")";
    state.antSampleTicksValid = true;
}

}  // namespace

bool lastTickCrowded(std::span<const double> ticks, int64_t last) {
    if (ticks.size() < 2 || last <= 0) return false;
    return ticks[ticks.size() - 2] / double(last) > kCrowdedLastTickFraction;
}

void rawSampleAxisTicks(const Settings& settings, const CondenserState& state, qv::Axes& axes,
                        const char* signalWord) {
    const int64_t last = state.rawLen - 1;
    const int64_t top = last > 1 ? last : 1;
    const SampleTimeList& times = state.rawSampleTime;

    DoubleArray ticks = qv::niceTicks(0.0, double(top));
    StringList labels(ticks.size());
    for (size_t i = 0; i + 1 < ticks.size(); ++i) {
        const int64_t t = qv::truncToInt64(ticks[i]);
        labels[i] = qv::formatThousands(rawSampleNumberOf(settings, state, t)) + "  " +
                    sampleTimeLabel(times, t < last ? t : last);
    }
    ticks.back() = double(last);
    labels.back() = lastTickCrowded(ticks, last) ? String()
                                                 : qv::formatThousands(rawSampleNumberOf(settings, state, last)) +
                                                       "  " + sampleTimeLabel(times, -1);

    axes.xTicks = ticks;
    axes.xTickLabels = labels;
    axes.xTicksSet = true;
    axes.xTickRotation = kSampleTickRotation;
    axes.xTickLabelsRightAligned = true;
    axes.xLabel = String(signalWord) +
                  " Sample Number (last=" + qv::formatThousands(rawSampleNumberOf(settings, state, last)) +
                  ") with UTC Hour:Min (last=" + sampleTimeLabel(times, -1) + ")";
    axes.xMin = 0.0;
    axes.xMax = double(top);
    axes.xLimitsSet = true;
}

void antSampleAxisTicks(const Settings& settings, CondenserState& state, qv::Axes& axes) {
    if (!state.antSampleTicksValid) fillAntAxisCache(settings, state);
    axes.xTicksSet = true;
    axes.xTicks = state.antAxisTicks;
    axes.xTickLabels = state.antAxisLabels;
    axes.xTickRotation = kSampleTickRotation;
    axes.xTickLabelsRightAligned = true;
    axes.xLabel = state.antAxisXLabel;
}

}  // namespace qvmerk
