#include "condenser/plots/plot_gate.h"

#include <cmath>

#include "condenser/input/settings.h"
#include "condenser/input/texts.h"
#include "condenser/pipeline/driver.h"
#include "condenser/pipeline/fatal.h"
#include "condenser/pipeline/state.h"
#include "runtime/text.h"
#include "runtime/words.h"

namespace qvmerk {

const int32_t knownPlotNumbers[kKnownPlotCount + 1] = {
    0,   1,   2,   7,   17,  27,  37,  47,  57,  61,  67,  77,  81,  82,  86,  87,  88,  89,  96,
    97,  98,  99,  100, 101, 102, 103, 104, 105, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
    117, 118, 119, 191, 200, 201, 202, 207, 217, 227, 237, 241, 247, 257, 261, 262, 267, 277, 281,
    282, 287, 297, 300, 301, 302, 307, 317, 327, 337, 347, 357, 361, 367, 377, 381, 382, 383, 386,
    387, 388, 391, 392, 393, 394, 396, 397, 398, 399, 510, 519, 520, 529, 530, 541, 550, 690, 800,
    -1,
};

namespace {

constexpr PlotFileKind F = PlotFileKind::Fixed;
constexpr PlotFileKind A = PlotFileKind::AntX;
constexpr PlotFileKind M = PlotFileKind::Several;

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

const PlotCatalogueEntry kPlotCatalogue[] = {
    {0, F, "qvMerk000rawRaw.png"},
    {1, F, "qvMerk001raw.png"},
    {2, F, "qvMerk002antRaw.png"},
    {7, F, "qvMerk007ant.png"},
    {17, F, "qvMerk017antMax.png"},
    {22, F, "qvMerk022refRaw.png"},
    {27, F, "qvMerk027ref.png"},
    {37, F, "qvMerk037refMax.png"},
    {47, F, "qvMerk047antB.png"},
    {57, F, "qvMerk057antBMax.png"},
    {61, F, "qvMerk061antRA.png"},
    {67, F, "qvMerk067antRB.png"},
    {77, F, "qvMerk077antRBMax.png"},
    {81, A, "T.png"},
    {82, A, "TV.png"},
    {86, A, "TVT0.png"},
    {87, A, "TVT.png"},
    {88, A, "TVTByFreqAvgFall.png"},
    {89, M, "AntX + TVTIRa or TVTIGLon + 0.png"},
    {96, A, "TVTMax0.png"},
    {97, A, "TVTMax.png"},
    {98, A, "TVTByFreqMaxFall.png"},
    {99, M, "AntX + TVTMaxIRa or TVTMaxIGLon + 0.png"},
    {100, F, "qvMerk100timeUtcMjd.png"},
    {101, F, "qvMerk101raH.png"},
    {102, F, "qvMerk102decDeg.png"},
    {103, F, "qvMerk103gLatDeg.png"},
    {104, F, "qvMerk104gLonDeg.png"},
    {105, F, "qvMerk105vlsr.png"},
    {107, F, "qvMerk107azimuth.png"},
    {108, F, "qvMerk108elevation.png"},
    {109, F, "qvMerk109antXTVTCmDop.png"},
    {110, F, "qvMerk110antAvg.png"},
    {111, F, "qvMerk111antMax.png"},
    {112, F, "qvMerk112refAvg.png"},
    {113, F, "qvMerk113refMax.png"},
    {114, F, "qvMerk114antBAvg.png"},
    {115, F, "qvMerk115antBMax.png"},
    {116, F, "qvMerk116antRBAvg.png"},
    {117, F, "qvMerk117antRBMax.png"},
    {118, A, "TVTAvg.png"},
    {119, A, "TVTMax.png"},
    {191, F, "qvMerk191sigProg.png"},
    {200, F, "qvMerk200rawRawAvg.png"},
    {201, M,
     "qvMerk201ArawAvg.png qvMerk201GrawAntRef.png qvMerk201HtimeUtcMjdDBetweenRaw.png "
     "qvMerk201ItimeUtcMjdDBetweenAntRaw.png qvMerk201JtimeUtcMjdDBetweenRefRaw.png "
     "qvMerk201ZantFileIndex.png"},
    {202, F, "qvMerk202antRawAvg.png"},
    {207, F, "qvMerk207antAvg.png"},
    {217, F, "qvMerk217antMax.png"},
    {222, F, "qvMerk222refRawAvg.png"},
    {227, F, "qvMerk227refAvg.png"},
    {237, F, "qvMerk237refMax.png"},
    {241, F, "qvMerk241antBaseline.png"},
    {247, F, "qvMerk247antBAvg.png"},
    {257, F, "qvMerk257antBMax.png"},
    {261, F, "qvMerk261antRAAvg.png"},
    {262, F, "qvMerk262antRABasAvg.png"},
    {267, F, "qvMerk267antRBAvg.png"},
    {277, F, "qvMerk277antRBMax.png"},
    {281, A, "TAvg.png"},
    {282, A, "TVAvg.png"},
    {287, A, "TVTAvg.png"},
    {297, A, "TVTMax.png"},
    {300, F, "qvMerk300rawRawByFreqAvg.png"},
    {301, M, "qvMerk301ArawByFreqAvg.png qvMerk301BrawByFreqAvg.png"},
    {302, F, "qvMerk302antRawByFreqAvg.png"},
    {307, F, "qvMerk307antByFreqAvg.png"},
    {317, F, "qvMerk317antByFreqMax.png"},
    {322, F, "qvMerk322refRawByFreqAvg.png"},
    {327, F, "qvMerk327refByFreqAvg.png"},
    {337, F, "qvMerk337refByFreqMax.png"},
    {347, F, "qvMerk347antBByFreqAvg.png"},
    {357, F, "qvMerk357antBByFreqMax.png"},
    {361, F, "qvMerk361antRAByFreqAvg.png"},
    {367, F, "qvMerk367antRBByFreqAvg.png"},
    {377, F, "qvMerk377antRBByFreqMax.png"},
    {381, A, "TByFreqAvg.png"},
    {382, A, "TByFreqAvgRfi.png"},
    {383, A, "TVByFreqAvg.png"},
    {386, A, "TVTByFreqAvg0.png"},
    {387, A, "TVTByFreqAvg.png"},
    {388, A, "TVTByFreqAvgAll.png"},
    {391, F, "qvMerk391ByFreqAvg.png"},
    {392, F, "qvMerk392ByFreqAvg.png"},
    {393, A, "TByFreqMax.png"},
    {394, A, "TVByFreqMax.png"},
    {396, A, "TVTByFreqMax0.png"},
    {397, A, "TVTByFreqMax.png"},
    {398, A, "TVTByFreqMaxAll.png"},
    {399, M, "names built from qvMerk399 and -qvMerk399SignalSampleByFreqBinL"},
    {510, F, "qvMerk510velGLon.png"},
    {519, F, "qvMerk519velGLonCount.png"},
    {520, F, "qvMerk520velGLonPolar.png"},
    {529, F, "qvMerk529velGLonPolarCount.png"},
    {530, F, "qvMerk530galDecGLon.png"},
    {541, F, "qvMerk541velGLonEdges.png"},
    {550, F, "qvMerk550galRot.png"},
    {690, M, "qvMerk690_%03lldgLonDegP%sByFreqAvg.png qvMerk690_%03lldgLonDegM%sByFreqAvg.png"},
    {800, A, "TVTMaxIdxGLon.png"},
};
const int kPlotCatalogueSize = int(sizeof kPlotCatalogue / sizeof kPlotCatalogue[0]);

bool plotGate(CondenserState& state, int64_t plotNumber) {
    state.plotCountdown -= 1;
    for (int64_t requested : state.qvMerkPlotRequestedL)
        if (requested == plotNumber) return true;
    return false;
}

void printPlottingLine(const CondenserState& state, const String& fileName) {
    qv::printOut("\n  %s  %lld plotting %s ================================\n",
                 qv::echoWord(state.dataFileName).c_str(), (long long)state.plotCountdown, fileName.c_str());
}

const PlotCatalogueEntry* findPlotCatalogueEntry(int64_t plotNumber) {
    for (const PlotCatalogueEntry& entry : kPlotCatalogue)
        if (entry.number == plotNumber) return &entry;
    return nullptr;
}

String plotFileName(const CondenserState& state, int64_t plotNumber) {
    const PlotCatalogueEntry* entry = findPlotCatalogueEntry(plotNumber);
    if (entry == nullptr || entry->kind == PlotFileKind::Several) return "";
    if (entry->kind == PlotFileKind::Fixed) return entry->name;
    String antXName = state.signalNames.empty() ? String() : state.signalNames[0];
    return plotFilePrefix(plotNumber) + antXName + entry->name;
}

String plotFilePrefix(int64_t plotNumber) {
    return qv::formatString("qvMerk%03lld", (long long)plotNumber);
}

String plotFilePart(int64_t plotNumber, size_t part) {
    const PlotCatalogueEntry* entry = findPlotCatalogueEntry(plotNumber);
    if (entry == nullptr || entry->kind != PlotFileKind::Several) return "";
    const StringList names = qv::splitWords(entry->name);
    return part < names.size() ? names[part] : String();
}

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
    s.antSampleTicksValid = 0;  // the Ant axis is rebuilt on its next use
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
