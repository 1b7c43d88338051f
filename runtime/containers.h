// Owned text and dynamic arrays shared by every program of the suite.
// Text is UTF-8 bytes in a std::string; arrays are std::vector. A moved-from
// container reads as empty, which is all the suite relies on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

using String = std::string;
using DoubleArray = std::vector<double>;
using Int64Array = std::vector<int64_t>;
using Int32Array = std::vector<int32_t>;
using FloatArray = std::vector<float>;
using ByteArray = std::vector<uint8_t>;
using StringList = std::vector<String>;

// Row-major matrix of doubles: row r starts at r * rowLength.
struct SpectraMatrix {
    int64_t rowLength = 0;
    int64_t rows = 0;
    DoubleArray values;

    double* row(int64_t r) { return values.data() + r * rowLength; }
    const double* row(int64_t r) const { return values.data() + r * rowLength; }
    double& at(int64_t r, int64_t c) { return values[size_t(r * rowLength + c)]; }
    double at(int64_t r, int64_t c) const { return values[size_t(r * rowLength + c)]; }
};

SpectraMatrix newSpectraMatrix(int64_t rowLength, int64_t rows, double fill = 0.0);

// Moves s to the end of the list and leaves s empty for reuse.
inline void pushStringMove(StringList& list, String& s) { list.push_back(std::move(s)); s.clear(); }

// The rows whose mask byte is non-zero, in order. The mask covers every row.
SpectraMatrix selectMaskedRows(const SpectraMatrix& matrix, const ByteArray& mask);

}  // namespace qv
