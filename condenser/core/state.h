// The condenser's working state: the values that the stages of the driver hand
// to one another. The driver owns the one record of a run and passes it to
// each stage as `CondenserState&` (or `const CondenserState&` where a stage
// only reads), on the main thread only. The member initialisers give the
// starting values: every number 0, every text, list and matrix empty, except
// where a field says otherwise.
//
// Names of the two bin counts: `freqBinQty` is the bin count of every raw
// spectrum, `fileFreqBinQty` the bin count of the Ant-side spectra (they
// differ once the reference split keeps only the Ant band).
#pragma once

#include <cstdint>
#include <vector>

#include "condenser/core/settings.h"
#include "plot/figure.h"
#include "runtime/containers.h"
#include "codec/qvb_columns.h"

namespace qvmerk {

using qv::ByteArray;
using qv::SpectraMatrix;
using qv::StringList;

// Columns of the per-sample table qvMerkOut.
inline constexpr int64_t kQvMerkOutColumns = qv::qvb::kQvbColumnCount;
// The column numbers, those of a .qvb data line.
using namespace qv::qvb;

// UTC time of one raw sample.
struct SampleTime {
    int64_t day = 0;       // Modified Julian Day
    double seconds = 0.0;  // seconds of the UTC day
};
using SampleTimeList = std::vector<SampleTime>;

// The velocity rows by galactic longitude of the last galactic-latitude
// crossing written by the archive stages; read only by the velocity plots.
struct GalCrossingVelocities {
    SpectraMatrix velGLonP180;             // 361 rows, each averaged by its count
    Int64Array velGLonP180Count;           // 361 counts
    int64_t velGLonP180CountSum = 0;
    Int64Array galDecP90GLonP180Count;     // 181 x 361 declination counts
};

// The observatory in force after the input stage: each value of the options
// when given, else the one of the last location line of the data files.
struct Observatory {
    double lat = kUnsetValue;   // degrees
    double lon = kUnsetValue;   // degrees
    double amsl = kUnsetValue;  // metres above mean sea level
    String name;
};

// The figure of an earlier plot that a later plot may repeat, kept until the
// later one is built (plots/figure_repeats.h).
struct KeptFigure {
    int64_t plotNumber = 0;
    qv::Figure figure;
};

// Plot numbers start here and every plot candidate counts down by one.
constexpr int64_t kPlotCountdownStart = 97;

struct CondenserState {
    // ---- Settings-stage products ----
    Int64Array qvMerkPlotRequestedL;  // plot numbers to draw, in catalogue order
    String commandString;             // program name + " " + every word read, as typed
    StringList inputNames;            // input names as received, never case-folded or cleaned

    // ---- Counts ----
    int64_t rawLen = 0;   // raw samples
    int64_t rawLast = 0;  // rawLen - 1, set by rawPlotPrep
    int64_t refQty = 0;   // raw samples that the data files mark as REF
    int64_t antLen = 0;   // Ant samples
    int64_t antLast = 0;  // antLen - 1, kept together with antLen

    // ---- Values from the data files ----
    double qvTKObsLatFile = kUnsetValue;   // degrees, last location line
    double qvTKObsLonFile = kUnsetValue;   // degrees, last location line
    double qvTKObsAmslFile = kUnsetValue;  // metres, last location line
    String qvTKObsNameFile;                    // last location line that has a name
    Observatory observatory;    // in force from the input stage on
    StringList dataFilesRead;   // every file the input stage opened, for the over-input check
    double freqMin = 0.0;       // MHz, -qvMerkAddMHz included
    double freqMax = 0.0;       // MHz, -qvMerkAddMHz included
    int64_t freqBinQty = 0;     // bins of every raw spectrum
    String dataFileName;        // path of the last data file read

    // ---- Per raw sample lists (reading order) ----
    DoubleArray dataAzimuthDeg;     // degrees after forcing and adding
    DoubleArray dataElevationDeg;   // degrees; 999.9 marks a REF sample
    SampleTimeList rawSampleTime;   // never compacted
    Int64Array rawSampleNumber;     // data-line number of each raw sample, filled by the reader; never compacted
    ByteArray antMask;              // 1 for an Ant sample
    ByteArray refMask;              // 1 for a REF sample
    Int64Array antFileIndex;        // data-file number; one entry per Ant sample after the split
    Int64Array antRawIndex;         // raw index of each Ant sample, compacted with antFileIndex

    // ---- Signals: row length = bins, one row per sample ----
    SpectraMatrix raw;
    SpectraMatrix ant;
    SpectraMatrix ref;
    SpectraMatrix antB;
    SpectraMatrix antRA;
    SpectraMatrix antRB;
    SpectraMatrix antX;
    SpectraMatrix antXT;
    SpectraMatrix antXTV;
    SpectraMatrix antXTVT;

    // ---- Frequency axis (set by rawPlotPrep, the reference split, the bin clip) ----
    double freqStep = 0.0;          // MHz per bin
    double rawFreqCenter = 0.0;     // MHz
    double rawDopplerSpanD2 = 0.0;  // MHz, half the raw band
    double freqCenter = 0.0;        // MHz, origin of the Ant-side Doppler axis
    double refFreqCenter = 0.0;     // MHz, origin of the Ref Doppler axis
    double dopplerSpanD2 = 0.0;     // MHz, half the Ant-side Doppler span
    int64_t fileFreqBinQty = 0;     // bins of the Ant-side spectra
    double fileFreqMin = 0.0;       // MHz of the first Ant-side bin
    double fileFreqMax = 0.0;       // MHz of the last Ant-side bin
    int64_t freqBinsClipped = 0;    // 1 after the AntXTVT bin clip
    DoubleArray rawDopplerAxis;     // freqBinQty offsets in MHz from rawFreqCenter
    DoubleArray dopplerAxis;        // fileFreqBinQty offsets in MHz from freqCenter
    StringList rawDopplerLabels;    // 26 tick texts of the raw Doppler axis
    StringList dopplerLabels;       // 26 tick texts of the Ant-side Doppler axis

    // ---- Per Ant sample values ----
    DoubleArray antRawAvg;
    DoubleArray antAvg;
    DoubleArray antMax;
    DoubleArray refRawAvg;
    DoubleArray refAvg;
    DoubleArray refMax;
    DoubleArray antBaseline;
    DoubleArray antBAvg;
    DoubleArray antBMax;
    DoubleArray antRAAvg;
    DoubleArray antRABaseline;
    DoubleArray antRBAvg;
    DoubleArray antRBMax;
    DoubleArray antXTAvg;
    DoubleArray antXTVAvgBySample;

    // ---- ByFreq spectra: one value per bin, average or maximum over samples ----
    DoubleArray antByFreqAvg;
    DoubleArray antByFreqMax;
    DoubleArray refByFreqAvg;
    DoubleArray refByFreqMax;
    DoubleArray antBByFreqAvg;
    DoubleArray antBByFreqMax;
    DoubleArray antRBByFreqAvg;
    DoubleArray antRBByFreqMax;
    DoubleArray antXTByFreqAvg;
    DoubleArray antXTByFreqMax;
    DoubleArray antXTVTByFreqAvg;
    DoubleArray antXTVTByFreqMax;

    // ---- Per-sample table and signal names ----
    SpectraMatrix qvMerkOut;   // 20 columns, one row per raw / Ant sample
    StringList signalNames;    // chosen signal: lower camel case, capitalised
    DoubleArray signalSample399;  // the one spectrum that plot 399 draws
    int64_t signalSample399Number = 0;  // its Ant sample number when it was copied
    int64_t antXInput = -1;   // the AntX code in force: -qvMerkAntXInput, or the automatic choice (4 or 6)

    // ---- Texts and output names ----
    String studyText;
    String frequencyStudyText;
    String qvbFileName;    // stem + ".qvb"
    String studyFileName;  // stem + "_qvMerkStudy.txt"
    String plotText;       // title text of every figure, set by rawPlotPrep

    // ---- Plot bookkeeping ----
    int64_t plotCountdown = kPlotCountdownStart;
    bool antSampleTicksValid = false;  // true while the Ant axis cache below is current
    DoubleArray antAxisTicks;         // Ant axis cache: tick positions,
    StringList antAxisLabels;         //   their labels,
    String antAxisXLabel;             //   and the x label
    GalCrossingVelocities lastGalCrossing;
    std::vector<KeptFigure> keptFigures;  // at most one for each plot a later one may repeat

    // ---- Driver ----
    double startSeconds = 0.0;  // monotonic clock at the start of the run
};

}  // namespace qvmerk
