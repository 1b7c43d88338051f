// The galaxy explorer's data and working state, owned by the driver for the
// whole run and handed to the stages that read or fill them.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qvbrin {

using qv::DoubleArray;
using qv::Int64Array;
using qv::String;
using qv::StringList;

// Columns of every per-longitude array: longitude -180 .. 180 at index l + 180.
constexpr int64_t kLonColumns = 361;
// Rows of the declination counts: truncated declination + 90.
constexpr int64_t kDecRows = 181;
constexpr int64_t kDecCells = kDecRows * kLonColumns;

// What readDataDir fills from the archives, and the velocity quantities of
// plotPrep.
struct GalDataSet {
    String fileNameLast;   // the last archive read, as listed or typed
    String fileObsName;    // the first archive's observatory name, or the qvTKObsName setting
    String antXTVTName;    // the last archive's signal name, "AntXTVT" when it has none
    double fileFreqMin = 0.0;
    double fileFreqMax = 0.0;
    int64_t fileFreqBinQty = 0;
    // fileFreqBinQty rows by 361 columns, row-major; row 0 the most negative
    // velocity; the average of each longitude with data, floored at 1.0.
    DoubleArray velGLonP180;
    Int64Array velGLonP180Count;       // 361
    Int64Array galDecP90GLonP180Count;  // 181 x 361, row-major by declination row
    int64_t velGLonP180CountSum = 0;
    int64_t velGLonP180CountNonzero = 0;
    int64_t archivesLoaded = 0;
    // Every archive read, so that no output of the run replaces one.
    StringList archivePaths;

    // Set by plotPrep.
    double freqStep = 0.0;
    double freqCenter = 0.0;
    double velocitySpanMax = 0.0;
    DoubleArray velocityAxis;  // fileFreqBinQty velocities in km/s
};

// The velocity edges of every longitude (index l + 180), in km/s, NaN where
// a longitude has none; filled by the edge stage or read from edge files.
struct VelGLonEdges {
    DoubleArray upper;  // at least 361 values once ready (more when a file held more)
    DoubleArray lower;
    bool ready = false;  // the edge stage ran in this run
};

// The driver's own run fields.
struct RunState {
    double startSeconds = 0.0;
    String commandString;   // program name, then two blanks and each command word
    StringList inputNames;  // the input words as typed
    String plotTitleText;   // title of every figure, built by plotPrep
    int64_t plotCountdown = 25;  // shown in every plotting line
    VelGLonEdges edges;          // written by the edge stage, read by the edge plots
};

}  // namespace qvbrin
