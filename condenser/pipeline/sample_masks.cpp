/*
 * Cuts everything held per sample with one mask; a pluck trims the table and the index lists first
 * and then ant and ref, so the mask must use the sample numbering from before the call.
 */
#include "condenser/pipeline/sample_masks.h"

#include "condenser/core/fatal.h"

namespace qvmerk {

SpectraMatrix keepMaskedRows(const SpectraMatrix& matrix, const ByteArray& keep) {
    if (int64_t(keep.size()) >= matrix.rows) return qv::selectMaskedRows(matrix, keep);
    // Pads a short mask with zeros: 3 mask bytes for 5 rows drop rows 3 and 4.
    ByteArray full = keep;
    full.resize(size_t(matrix.rows), 0);
    return qv::selectMaskedRows(matrix, full);
}

void applySampleMask(CondenserState& state, const ByteArray& keep) {
    state.qvMerkOut = keepMaskedRows(state.qvMerkOut, keep);
    state.antFileIndex = keepMasked(state.antFileIndex, keep);
    state.antRawIndex = keepMasked(state.antRawIndex, keep);
}

void pluckAntApply(CondenserState& state, const ByteArray& keep) {
    applySampleMask(state, keep);
    state.ant = keepMaskedRows(state.ant, keep);
    state.ref = keepMaskedRows(state.ref, keep);
    state.antLen = state.ant.rows;
    state.antLast = state.antLen - 1;
    state.antSampleTicksValid = false;
    if (state.antLen == 0) fatalError("all antenna samples have been removed");
}

}  // namespace qvmerk
