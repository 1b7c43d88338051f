// Whole line series stroked at once, column by column, with exactly the
// coverage drawThickLine gives segment by segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/canvas.h"

namespace qv {

// Where a series' coverage lies, column by column, so that its blend visits
// only those rows (see blendStroke). Start each series with an empty record.
struct StrokeRows {
    std::vector<int32_t> first, last;  // per canvas column; first > last: nothing
    bool whole = false;  // coverage also lies elsewhere: blend the whole coverage box
};

// Adds the coverage of every segment (round caps, the given full width) to
// the canvas: every coverage value and the coverage box come out bit for bit
// as drawThickLine on each segment in turn would leave them, whatever the
// order of the segments. Each pixel column takes the rows that some segment
// surely covers in full directly and computes only the other rows within
// reach the way drawThickLine does; the coverage a pixel ends with is the
// largest any segment gives it, so the order of the work does not matter.
// threads > 1 shares blocks of columns among that many threads (the calling
// one included), with the same result; non-finite segments are skipped.
// With a record, the rows covered are added to it (a series may be stroked
// in several calls with the same record).
void strokeSegments(Canvas& canvas, const StrokeSegment* segments, size_t count, double width, int32_t threads = 1,
                    StrokeRows* rows = nullptr);
inline void strokeSegments(Canvas& canvas, const std::vector<StrokeSegment>& segments, double width,
                           int32_t threads = 1, StrokeRows* rows = nullptr) {
    strokeSegments(canvas, segments.data(), segments.size(), width, threads, rows);
}

// Blends the coverage in one colour within the clip box (bounds inclusive)
// and clears it, exactly as blendCoverage over the whole coverage box does,
// but only within the boxes of narrow groups of columns, each cut to the rows
// the record holds, visited row after row (blendCoverageRow); pixels are
// visited once each. A record marked whole, or one that no stroke filled,
// blends the coverage box at once.
void blendStroke(Canvas& canvas, const StrokeRows& rows, ColorRgb color, int32_t clipMinX, int32_t clipMinY,
                 int32_t clipMaxX, int32_t clipMaxY);

// strokeSegments with a record and then blendStroke, with the same picture,
// ink box and tile marks, and no coverage left. When the canvas holds no
// coverage yet and every segment fits within the pixel limit, each block of
// columns is stroked into a small buffer of its own and blended into the
// picture from there, so the coverage layer is neither written nor read.
// threads as for strokeSegments.
void strokeAndBlend(Canvas& canvas, const StrokeSegment* segments, size_t count, double width, ColorRgb color,
                    int32_t clipMinX, int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY, int32_t threads = 1);

// One line series for strokeAndBlendSeries.
struct StrokeSeries {
    const StrokeSegment* segments = nullptr;
    size_t count = 0;
    double width = 0.0;
    ColorRgb color;
};

// strokeAndBlend on each series in turn, with the same picture, ink box and
// tile marks. When the canvas holds no coverage and every segment fits
// within the pixel limit, the columns are worked through in blocks, every
// series stroked and blended in its turn in each block, so that a block's
// part of the picture is read from memory once for all the series. threads
// > 1 shares the blocks among that many threads (the calling one included),
// with the same result.
void strokeAndBlendSeries(Canvas& canvas, const StrokeSeries* series, size_t count, int32_t clipMinX,
                          int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY, int32_t threads = 1);

}  // namespace qv
