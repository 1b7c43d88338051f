// Keep masks for the pluck options of the condenser and the data analysis
// plotter: one byte per sample, non-zero keeps the sample. Each program then
// cuts its own tables by the mask.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/containers.h"

namespace qv {

// A value at or below low, or at or above high, is removed; a NaN is kept.
ByteArray boundsMask(std::span<const double> values, double low, double high);

// Drops the lowest `low` and the highest `high` values (stable order, NaN
// highest); counts of 0 or below drop nothing, counts above the sample count
// are limited to it.
ByteArray extremesMask(std::span<const double> values, int64_t low, int64_t high);

// The pluck of a value list by count and by bounds, either list may be empty:
// extremesMask of qty[0] and qty[1] (0 when missing), then boundsMask of
// val[0] and val[1] (+infinity when missing); a sample either removes goes.
ByteArray valuePluckMask(std::span<const double> values, std::span<const int64_t> qty, std::span<const double> val);

// The pairs (first, last sample number), walked in list order up to
// min(last entry + 1, samples): pairs in ascending order keep exactly the
// samples inside any pair.
ByteArray samplesUseMask(std::span<const int64_t> pairs, int64_t samples);

// Removes the numbered samples; a number outside 0 .. samples - 1 is left
// for the caller to report and removes nothing.
ByteArray sampleNumbersMask(std::span<const int64_t> numbers, int64_t samples);

}  // namespace qv
