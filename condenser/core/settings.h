// The condenser's settings record: one field for every option of qvMerk.
//
// The driver owns the one record of a run. Its member initialisers give every
// scalar its starting value and leave every list empty; the settings stage
// gives the seven fixed lists their default elements, reads the defaults
// files and the command line, and from then on every stage receives the
// record as `const Settings&`. Values that later stages choose hold in the
// working state instead (CondenserState): the observatory in force (the
// options, else the data files) and, later, the automatic AntX choice.
//
// Each field bears the name that the settings echo prints for it (the option
// word without its dash). How an option changes its field:
//   scalar   the value replaces the field;
//   append   each use appends its values (values of all sources add up);
//   replace  each use empties the list first, so the last use wins;
//   fixed    the list has default elements; each use overwrites them in place.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qvmerk {

using qv::DoubleArray;
using qv::Int64Array;
using qv::String;

// The value that marks an observatory or forced pointing option as not given.
constexpr double kUnsetValue = -999.0;

struct Settings {
    // Observatory as given; kUnsetValue / empty when not given (the input
    // stage then takes the data files' values into CondenserState::observatory).
    double qvTKObsLat = kUnsetValue;   // latitude, degrees (scalar)
    double qvTKObsLon = kUnsetValue;   // longitude, degrees (scalar)
    double qvTKObsAmsl = kUnsetValue;  // height above mean sea level, metres (scalar)
    String qvTKObsName;                // observatory name, one command word (scalar)

    int64_t qvMerkInputdB = 0;        // nonzero: data-file powers are in dB
    int64_t qvMerkUseRefSub = 0;      // nonzero: AntRA = Ant - Ref instead of Ant / Ref
    int64_t qvMerkAntXInput = -1;     // -1 automatic, 0 Ant, 2 Ref, 4 AntB, 5 AntRA, 6 AntRB
    int64_t qvMerkUseVlsr = 1;        // nonzero: Doppler shift by the LSR velocity
    int64_t qvMerkRawDispIndex = 0;   // nonzero: sample axes also show the raw index

    double qvMerkAddMHz = 0.0;        // MHz added to every data-file frequency
    double qvMerkAzDeg = kUnsetValue; // forced azimuth, degrees (-qvMerkAzimuth too)
    double qvMerkElDeg = kUnsetValue; // forced elevation, degrees (-qvMerkElevation too)
    double qvMerkAddAzDeg = 0.0;      // degrees added to the recorded azimuth
    double qvMerkAddElDeg = 0.0;      // degrees added to the recorded elevation

    Int64Array qvMerkRawSamplesUseL;    // append pairs: first, last raw sample to use
    DoubleArray qvMerkRawFreqBinTrimL;  // append triples: low bin, high bin, value
    DoubleArray qvMerkRawFreqTrimL;     // append triples: low MHz, high MHz, value
    Int64Array qvMerkRawFreqBinHideL;   // append: raw bins to hide
    Int64Array qvMerkAntFreqBinHideL;   // append: Ant bins to hide
    Int64Array qvMerkRefFreqBinHideL;   // append: Ref bins to hide
    DoubleArray qvMerkAntMaxPluckValL;  // replace, 2 numbers: AntMax bounds
    Int64Array qvMerkAntSamplesUseL;    // append pairs: first, last Ant sample to use
    Int64Array qvMerkAntPluckL;         // append: Ant samples to pluck
    Int64Array qvMerkAntAvgPluckQtyL;   // append pairs: lowest, highest AntAvg counts
    DoubleArray qvMerkAntAvgPluckFracL; // append pairs: the same as fractions
    double qvMerkAntFreqBinSmooth = 999999.0;  // spur limiter factor; >= 98.0 is off
    Int64Array qvMerkRefAvgPluckQtyL;   // append pairs: lowest, highest RefAvg counts
    DoubleArray qvMerkRefAvgPluckFracL; // append pairs: the same as fractions

    DoubleArray qvMerkAntBaselineFreqBinsFracL;    // fixed 4: [0.0, 0.2344, 0.7656, 1.0]
    DoubleArray qvMerkAntRABaselineFreqBinsFracL;  // fixed 4: [0.0, 0.2344, 0.7656, 1.0]
    DoubleArray qvMerkAntXTFreqBinsFracL;          // fixed 2: [0.15, 0.85]
    DoubleArray qvMerkAntXTVTFreqBinsFracL;        // fixed 2: [0.25, 0.75]

    Int64Array qvMerkAntXTVTMaxPluckQtyL;   // append pairs
    DoubleArray qvMerkAntXTVTMaxPluckValL;  // append pairs
    Int64Array qvMerkAntXTVTAvgPluckQtyL;   // append pairs
    DoubleArray qvMerkAntXTVTAvgPluckValL;  // append pairs
    Int64Array qvMerkAntXTVTPluckL;         // append: AntXTVT samples to pluck
    DoubleArray qvMerkAntXTVTClipL;         // replace, 2 numbers: clip band
    int64_t qvMerkAntXTVTSmooth = 0;        // smoothing filter of the AntXTVT heat map
    Int64Array qvMerkAntXTVTFreqBinsClipL;  // append pairs: first kept bin, bin after the last
    int64_t qvMerkAntXTVTIntegrate = 0;     // 0 none, 1 by right ascension, 4 by galactic longitude
    int64_t qvMerk087Csv = 0;               // exports of plot 087
    DoubleArray qvMerkAntXTVTLevelL;        // fixed 4: [1.0, 0.0, 1.0, 0.0]
    int64_t qvMerkGalNormalize = 0;         // archives: 0 none, 1 average, 2 maximum
    Int64Array qvMerk399SignalSampleByFreqBinL;  // fixed 2: [10, 0] signal column, Ant sample
    DoubleArray qvMerkHeatVMinMaxL;         // fixed 2: [0.0, 0.0] heat-map value scale

    int64_t qvMerkDispGrid = 0;     // nonzero: plots draw grids
    int64_t qvMerkDispFreqBin = 0;  // heat-map y axis: 0 Doppler, 1 bin numbers, 2 fraction
    int64_t qvMerkAstroMath = 1;    // 0 none, 1 the fast formulas, 2 the precise method

    int64_t qvMerkRefMode = 10;      // how the reference spectra are made
    DoubleArray qvMerkRefMode30L;    // replace, 3 numbers: freqAnt, freqRef, bwAnt (sets mode 30)
    double qvMerkRefMode31 = -1.0;   // right ascension, hours (sets mode 31)

    DoubleArray qvMerkGalCrossingGLatCenterL;  // append; [0.0] when still empty after all sources
    double qvMerkGalCrossingGLatNear = 5.0;    // half-width, degrees
    DoubleArray qvMerkGalCrossingGLonCenterL;  // append
    double qvMerkGalCrossingGLonNear = 0.5;    // half-width, degrees
    DoubleArray qvMerkGalRaDecNearNearL;       // replace, 4 numbers: RA h, Dec deg, two half-widths
    double qvMerkVelGLonEdgeFrac = 0.5;        // level fraction of the velocity-edge plot
    double qvMerkVelGLonEdgeLevel = 0.0;       // level of the velocity-edge plot

    Int64Array qvMerkPlotRangeL;  // append pairs: ranges of plot numbers to draw
    int64_t qvMerkThreads = 0;    // PNG writer threads; 0 or below: automatic
};

}  // namespace qvmerk
