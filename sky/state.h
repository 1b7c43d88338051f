// The sky mapper's working state: what the stages hand to one another. The
// driver owns the one record of a run and passes it to each stage; only the
// main thread touches it (an export thread touches only its own task).
#pragma once

#include <cstdint>

#include "plot/background.h"
#include "runtime/containers.h"
#include "sky/csv_export.h"

namespace qvtalv {

using qv::DoubleArray;
using qv::String;
using qv::StringList;

// One entry per accepted .qvb data line, in reading order.
struct SkySamples {
    DoubleArray raH;        // hours, 0..24 after one wrap step
    DoubleArray decDeg;     // degrees, never wrapped
    DoubleArray gLatDeg;
    DoubleArray gLonDeg;
    DoubleArray azDeg;
    DoubleArray elDeg;
    DoubleArray power;      // the chosen data column
    DoubleArray fileIndex;  // number of the readable .qvb file the line came from
    int64_t count = 0;
};

// The non-empty half-degree cells of the RaDec sky grid, row by row
// (declination index), each row by right-ascension index 0..720.
struct RadecCells {
    bool built = false;
    DoubleArray radecCount;  // samples in the cell
    DoubleArray radecPower;  // mean power of the cell
    DoubleArray raHalfDeg;   // right-ascension index k, 0..720 (720 repeats 0)
    DoubleArray decHalfDeg;  // declination index j, 0..360
};

// The RaDec cells as interpolation points (x = right-ascension column,
// y = declination row - 180, pairs in cell-list order) and their Delaunay
// triangles, three point indices each; empty when the cells cannot be
// triangulated.
struct RadecTriangulation {
    bool built = false;
    DoubleArray coords;
    qv::Int64Array triangles;
};

// The smallest and largest non-NaN values of the interpolated galactic grid
// before and after its filter.
struct GalacticFilterStats {
    double beforeMax = 0.0, beforeMin = 0.0;
    double afterMax = 0.0, afterMin = 0.0;
};

// The non-empty half-degree cells of the galactic grid, row by row (latitude
// index 0..360), each row by longitude index 0..720 (720 repeats 0); the mask
// and the interpolated grid are made with them.
struct GalacticCells {
    bool built = false;
    DoubleArray galacticPower;        // mean power of the cell
    DoubleArray galacticGLatHalfDeg;  // row: latitude index
    DoubleArray galacticGLonHalfDeg;  // column: longitude index
    qv::ByteArray mask;               // empty, or 361 x 721 bytes, 1 = blanked
    // The interpolated, filtered and masked grid on the plain mesh, once made.
    bool gridReady = false;
    DoubleArray grid;
    GalacticFilterStats gridStats;
};

// The box grid of the zoomed galactic map (plot 505), made once.
struct GalacticBox {
    bool built = false;
    double gLonDegPerBox = 0.0, gLatDegPerBox = 0.0;
    double lonLo = 0.0, lonHi = 0.0, latLo = 0.0, latHi = 0.0;
    DoubleArray galacticBoxPower;
    DoubleArray galacticBoxRow;
    DoubleArray galacticBoxCol;
};

// Ticks and labels of the sample axis, built by the first sample-column plot.
struct SampleAxis {
    bool built = false;
    DoubleArray ticks;
    StringList labels;
};

// Plot candidates count down from here, one step per candidate.
constexpr int64_t kPlotCountdownStart = 31;

struct SkyState {
    double startSeconds = 0.0;
    StringList inputNames;   // every command-line word that is not an option, as received
    String observatoryName;  // the option's value, else the first readable file's name
    String fileNameLast;     // name of the last .qvb file whose header passed
    String inputLabel;       // "%02lld" column number + cleaned column name
    String plotFooter;       // title of every plot
    int64_t plotCountdown = kPlotCountdownStart;
    int64_t lastSampleIndex = 0;
    StringList inputFilesRead;  // paths of every file read, so no output replaces one
    SkySamples samples;
    SampleAxis sampleAxis;
    RadecCells radec;
    RadecTriangulation radecTriangles;  // built by the first interpolated RaDec map
    GalacticCells galactic;
    GalacticBox galacticBox;
    qv::BackgroundPicture picture;  // the built-in sky chart once decoded (rgb not empty)
    // The ball and Mollweide exports still being written on threads of their
    // own, closed by the closing stage.
    PendingExports exports;
};

}  // namespace qvtalv
