// The per-sample table stage: time, sky coordinates and pointing of every raw
// sample into columns 0 to 8 of qvMerkOut.
#include "condenser/input/sample_table.h"

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/input/astronomy.h"
#include "condenser/core/fatal.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// The reader fills the per-sample lists together; a mismatch is an internal fault.
void checkRawLists(const CondenserState& state) {
    const size_t n = size_t(state.rawLen);
    if (state.rawLen < 0 || state.rawSampleTime.size() < n || state.dataAzimuthDeg.size() < n ||
        state.dataElevationDeg.size() < n)
        fatalError("createQvMerkOutQvbA: per-sample lists shorter than rawLen");
}

}  // namespace

void createQvMerkOutQvbA(const Settings& settings, CondenserState& state) {
    qv::printOut("\n   createQvMerkOutQvbA ===============\n");
    qv::printOut("                         qvMerkAstroMath = %lld\n", (long long)settings.qvMerkAstroMath);
    checkRawLists(state);
    state.qvMerkOut = qv::newSpectraMatrix(kQvMerkOutColumns, state.rawLen, 0.0);
    const bool withVlsr = settings.qvMerkUseVlsr != 0;
    for (int64_t i = 0; i < state.rawLen; ++i) {
        const SampleTime& time = state.rawSampleTime[size_t(i)];
        fillSkyColumns(state.qvMerkOut.row(i), settings.qvMerkAstroMath, withVlsr, state.observatory.lat,
                       state.observatory.lon, state.observatory.amsl, time.day, time.seconds,
                       state.dataAzimuthDeg[size_t(i)], state.dataElevationDeg[size_t(i)]);
    }
    const qv::String total = qv::formatThousands(state.rawLen);
    qv::printOut("   %s   Total samples processed for signals     = %s of %s\n",
                 qv::echoWord(state.dataFileName).c_str(), total.c_str(), total.c_str());
}

}  // namespace qvmerk
