/*
 * Builds row-major matrices of doubles, either filled with one value or copied from the masked
 * rows of another, where a counting pass sizes the result before a second pass copies.
 */
#include "runtime/containers.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace qv {

SpectraMatrix newSpectraMatrix(int64_t rowLength, int64_t rows, double fill) {
    SpectraMatrix m;
    m.rowLength = rowLength;
    m.rows = rows;
    // A zero or negative dimension leaves values empty, so no negative product reaches size_t.
    if (rowLength > 0 && rows > 0) m.values.assign(size_t(rowLength * rows), fill);
    return m;
}

SpectraMatrix selectMaskedRows(const SpectraMatrix& matrix, const ByteArray& mask) {
    assert(int64_t(mask.size()) >= matrix.rows);  // callers pass a full mask
    SpectraMatrix out;
    out.rowLength = matrix.rowLength;
    int64_t kept = 0;
    for (int64_t r = 0; r < matrix.rows; ++r) kept += mask[size_t(r)] != 0;
    out.rows = kept;
    // The result still carries its row count and rowLength.
    if (kept * matrix.rowLength == 0) return out;
    out.values.resize(size_t(kept * matrix.rowLength));
    double* dst = out.values.data();
    for (int64_t r = 0; r < matrix.rows; ++r) {
        if (mask[size_t(r)] == 0) continue;
        std::memcpy(dst, matrix.row(r), size_t(matrix.rowLength) * sizeof(double));
        dst += matrix.rowLength;
    }
    return out;
}

}  // namespace qv
