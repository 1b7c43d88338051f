// The columns of a .qvb data line, in file order: the condenser writes them,
// the sky mapper and the data analysis plotter read them. A program brings the
// names into its namespace with "using namespace qv::qvb;".
#pragma once

#include <cstdint>

namespace qv::qvb {

inline constexpr int64_t kQvbColumnCount = 20;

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

}  // namespace qv::qvb
