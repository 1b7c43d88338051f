// The galactic longitude explorer's data and working state, owned by the
// driver for the whole run and handed to the stages that read or fill them.
#pragma once

#include <cstdint>
#include <map>

#include "runtime/containers.h"
#include "runtime/platform.h"

namespace qvlumi {

using qv::DoubleArray;
using qv::Int64Array;
using qv::String;
using qv::StringList;

// Columns of every per-latitude array: latitude -90 .. 90 at index b + 90.
constexpr int64_t kLatColumns = 181;

// What readDataDir fills from the archives of one centre, and the velocity
// quantities of plotPrep.
struct GLonDataSet {
    double gLonCenter = 0.0;  // the centre longitude being explored, degrees
    String fileNameLast;      // the last archive used, as listed or typed
    String fileObsName;       // the first used archive's observatory name, or the qvTKObsName setting
    String antXTVTName;       // the first used archive's signal name, "AntXTVT" when it has none
    double fileFreqMin = 0.0;  // MHz
    double fileFreqMax = 0.0;
    int64_t fileFreqBinQty = 0;  // velocity rows of velGLatP90
    // fileFreqBinQty rows by 181 columns, row-major; row 0 the most negative
    // velocity; the average of each latitude with data, floored at 1.0.
    DoubleArray velGLatP90;
    Int64Array velGLatP90Count;  // 181
    int64_t velGLatP90CountSum = 0;
    int64_t velGLatP90CountNonzero = 0;

    // Set by plotPrep.
    String plotTitle;
    double velocitySpanMax = 0.0;
    DoubleArray velocityAxis;  // fileFreqBinQty velocities in km/s

    // Set by computeArmMapGrids: the 401 x 401 grids of the arm maps 580,
    // 581 and 582 (at index plot - 580); empty for a map not drawn.
    DoubleArray armMapGrids[3];
};

struct Settings;

// A computation of a centre's arm-map grids running on a helper thread
// while the centre's earlier plots are queued (see startArmMapGrids).
struct ArmMapGridsTask {
    qv::ThreadHandle thread;
    bool pending = false;
    const Settings* settings = nullptr;
    GLonDataSet* data = nullptr;
};

// The driver's own run fields.
struct RunState {
    double startSeconds = 0.0;
    String commandString;    // program name, then two blanks and each command word
    StringList inputNames;   // the input words as typed; ["."] when none was given
    int64_t plotCountdown = 25;  // shown in every plotting line, runs on over all centres
    // The 580 CSV threshold as it stands: the setting at first, replaced by
    // each plot 580 when the fraction option is in use.
    double csv580Threshold = -9999.0;
    // Every archive read in the run, so that no output replaces one.
    StringList archivePaths;
    // The centre longitude of every archive read so far, by path: a later
    // centre skips an archive outside its window without inflating it again.
    std::map<String, double> archiveCentres;
    // The current centre's arm-map grids while they are being computed.
    ArmMapGridsTask armMapGrids;
};

}  // namespace qvlumi
