// Whole line series stroked at once, column by column, with exactly the
// coverage drawThickLine gives segment by segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/canvas.h"

namespace qv {

// One straight piece of a line, in canvas pixels.
struct StrokeSegment {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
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
void strokeSegments(Canvas& canvas, const StrokeSegment* segments, size_t count, double width, int32_t threads = 1);
inline void strokeSegments(Canvas& canvas, const std::vector<StrokeSegment>& segments, double width,
                           int32_t threads = 1) {
    strokeSegments(canvas, segments.data(), segments.size(), width, threads);
}

}  // namespace qv
