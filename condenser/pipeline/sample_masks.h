// Keep masks: one byte per sample, non-zero keeps the sample. Every stage that
// drops samples builds one mask and hands it here, so that every list that
// runs in step with the samples loses the same rows: the per-sample table
// qvMerkOut, the data-file index of each sample (antFileIndex), the raw index
// of each sample (antRawIndex) and, for Ant plucks, the signals ant and ref.
// Row k of each of them belongs to sample k, numbered afresh from 0.
#pragma once

#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

// The entries whose mask byte is non-zero, in order; an entry beyond the mask
// counts as dropped.
template <typename T>
std::vector<T> keepMasked(const std::vector<T>& list, const ByteArray& keep) {
    std::vector<T> kept;
    const size_t n = list.size() < keep.size() ? list.size() : keep.size();
    for (size_t i = 0; i < n; ++i)
        if (keep[i] != 0) kept.push_back(list[i]);
    return kept;
}

// The rows of a matrix whose mask byte is non-zero; rows beyond the mask are
// dropped.
SpectraMatrix keepMaskedRows(const SpectraMatrix& matrix, const ByteArray& keep);

// Cuts qvMerkOut, antFileIndex and antRawIndex by the mask.
void applySampleMask(CondenserState& state, const ByteArray& keep);

// applySampleMask, then ant and ref cut by the same mask; antLen and antLast
// follow, and the Ant sample axis is rebuilt at its next use. Stops the run
// with "all antenna samples have been removed" when no sample is left.
void pluckAntApply(CondenserState& state, const ByteArray& keep);

}  // namespace qvmerk
