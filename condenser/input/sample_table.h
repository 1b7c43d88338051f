// The per-sample table qvMerkOut: one row of 20 columns per raw sample, in the
// column order of the .qvb menu line. This stage fills columns 0 to 8 (time,
// sky coordinates, VLSR, count, pointing); later stages fill the rest.
#pragma once

#include <cstdint>

#include "condenser/input/settings.h"
#include "condenser/pipeline/state.h"

namespace qvmerk {

// Columns of qvMerkOut.
inline constexpr int64_t kQvMerkOutColumns = 20;
inline constexpr int64_t kColTimeUtcMjd = 0;
inline constexpr int64_t kColRaH = 1;
inline constexpr int64_t kColDecDeg = 2;
inline constexpr int64_t kColGLatDeg = 3;
inline constexpr int64_t kColGLonDeg = 4;
inline constexpr int64_t kColVlsr = 5;
inline constexpr int64_t kColCount = 6;
inline constexpr int64_t kColAzimuthDeg = 7;
inline constexpr int64_t kColElevationDeg = 8;
inline constexpr int64_t kColAntXTVTCmDop = 9;
inline constexpr int64_t kColAntAvg = 10;
inline constexpr int64_t kColAntMax = 11;
inline constexpr int64_t kColRefAvg = 12;
inline constexpr int64_t kColRefMax = 13;
inline constexpr int64_t kColAntBAvg = 14;
inline constexpr int64_t kColAntBMax = 15;
inline constexpr int64_t kColAntRBAvg = 16;
inline constexpr int64_t kColAntRBMax = 17;
inline constexpr int64_t kColAntXTVTAvg = 18;
inline constexpr int64_t kColAntXTVTMax = 19;

// The stage: sizes qvMerkOut to rawLen rows of zeros and fills columns 0 to 8
// of every raw sample by -qvMerkAstroMath (0 none, 1 the compact model, 2 the
// precise routines), at the observatory in force after the input stage.
void createQvMerkOutQvbA(const Settings& settings, CondenserState& state);

}  // namespace qvmerk
