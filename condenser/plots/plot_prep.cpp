#include "condenser/plots/plot_prep.h"

#include <cmath>

#include "condenser/core/texts.h"
#include "condenser/core/fatal.h"
#include "plot/plot_context.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// Reference mode whose Ant band lies beside the Ref band in every raw sample.
constexpr int64_t kRefModeBeside = 30;
// Doppler tick labels: ticks at i * span / 12 for i = -12..12, and one more text.
constexpr int kDopplerTickSteps = 12;
constexpr int kDopplerLabelCount = 2 * kDopplerTickSteps + 2;
// Half spans below this get two decimals in their tick labels.
constexpr double kTwoDecimalSpanBelow = 1.2;

// The label list of a 1.2 MHz half span: only -1.2, -1.0, -0.5, 0, 0.5, 1.0, 1.2.
StringList fixedLabelsOfSpan1p2() {
    StringList labels(kDopplerLabelCount);
    labels[0] = "-1.2";
    labels[2] = "-1.";
    labels[7] = "-0.5";
    labels[12] = "0.";
    labels[17] = "0.5";
    labels[22] = "1.";
    labels[24] = "1.2";
    return labels;
}

void printRepr(const char* label, double value) {
    qv::printOut("                         %s%s\n", label, qv::formatFloatRepr(value).c_str());
}

// count values, value i = i * step - halfSpan; the buffer is kept between runs.
void fillDopplerAxis(DoubleArray& axis, int64_t count, double step, double halfSpan) {
    axis.resize(size_t(count > 0 ? count : 0));
    for (size_t i = 0; i < axis.size(); ++i) axis[i] = double(i) * step - halfSpan;
}

// The Ant-side bin count of reference mode 30: bwAnt / freqStep + 0.5,
// truncated. Fewer than 2 bins, or more than the raw band holds (the band can
// then not lie inside the data files' band), stops the run.
int64_t besideBandBinCount(const CondenserState& state, double bwAnt) {
    double bins = bwAnt / state.freqStep + 0.5;
    if (std::isnan(bins) || bins < 2.0)
        fatalError("qvMerkRefMode30L band has fewer than 2 frequency bins");
    if (bins >= double(state.freqBinQty) + 1.0)
        fatalError("qvMerkRefMode30L frequencies must be inside the data file frequencies");
    return qv::truncToInt64(bins);
}

}  // namespace

StringList dopplerTickLabels(double span, const char* format) {
    StringList labels;
    labels.reserve(kDopplerLabelCount);
    for (int i = -kDopplerTickSteps; i <= kDopplerTickSteps; ++i) {
        if (i == 0)
            labels.push_back("0.");
        else
            labels.push_back(qv::formatString(format, qv::cleanNan((double(i) * span) / 12.0)));
    }
    labels.push_back("");
    return labels;
}

String dopplerAxisLabel(double centre) {
    return ":  Doppler MHz from " + qv::formatString("%.3f", qv::cleanNan(centre)) + " MHz";
}

void rawPlotPrep(const Settings& settings, CondenserState& s) {
    qv::printOut("\n   rawPlotPrep ===============\n");
    s.rawLast = s.rawLen - 1;
    s.freqStep = (s.freqMax - s.freqMin) / double(s.freqBinQty - 1);
    s.rawFreqCenter = (s.freqMax + s.freqMin) * 0.5;
    s.rawDopplerSpanD2 = (s.freqMax - s.freqMin) * 0.5;
    s.antSampleTicksValid = false;  // the Ant axis is rebuilt on its next use
    if (s.freqBinsClipped == 0) {
        if (settings.qvMerkRefMode == kRefModeBeside && settings.qvMerkRefMode30L.size() >= 3) {
            const DoubleArray& band = settings.qvMerkRefMode30L;  // freqAnt, freqRef, bwAnt
            s.fileFreqBinQty = besideBandBinCount(s, band[2]);
            s.freqCenter = band[0];
            s.refFreqCenter = band[1];
            s.dopplerSpanD2 = band[2] * 0.5;
        } else {
            s.freqCenter = s.rawFreqCenter;
            s.refFreqCenter = s.rawFreqCenter;
            s.dopplerSpanD2 = s.rawDopplerSpanD2;
            s.fileFreqBinQty = s.freqBinQty;
        }
    }
    printRepr("freqStep = ", s.freqStep);
    printRepr("freqCenter    = ", s.freqCenter);
    printRepr("dopplerSpanD2 = ", s.dopplerSpanD2);
    // The raw count shows as "fileFreqBinQty", the Ant-side count as "freqBinQty".
    qv::printOut("                         fileFreqBinQty = %lld\n"
                 "                         freqBinQty     = %lld\n",
                 (long long)s.freqBinQty, (long long)s.fileFreqBinQty);

    // The caption holds the data file's base name.
    s.plotText = qv::plotTitleText(s.dataFileName, s.observatory.name, kCaptionIdentification);

    s.rawDopplerLabels = dopplerTickLabels(s.rawDopplerSpanD2, "%0.1f");
    if (qv::formatString("%0.1f", qv::cleanNan(s.dopplerSpanD2)) == "1.2")
        s.dopplerLabels = fixedLabelsOfSpan1p2();
    else
        s.dopplerLabels = dopplerTickLabels(
            s.dopplerSpanD2, s.dopplerSpanD2 < kTwoDecimalSpanBelow ? "%0.2f" : "%0.1f");

    fillDopplerAxis(s.rawDopplerAxis, s.freqBinQty, s.freqStep, s.rawDopplerSpanD2);
    fillDopplerAxis(s.dopplerAxis, s.fileFreqBinQty, s.freqStep, s.dopplerSpanD2);
}

}  // namespace qvmerk
