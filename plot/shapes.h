// Rectangles with fractional edges: painted straight into the picture, or
// added to the coverage layer like the other shapes.
#pragma once

#include "plot/canvas.h"

namespace qv {

// Blends the colour into every canvas pixel the rectangle between the two
// corners covers (fractional pixel coordinates, corners in any order): each
// pixel moves towards the colour by its covered fraction, which is the product
// of the horizontal and vertical overlaps (at most 1). The ink box grows.
// Non-finite corners draw nothing.
void fillRect(Canvas& canvas, double xa, double ya, double xb, double yb, ColorRgb color);

// The same rectangle as coverage: each pixel keeps the larger of its coverage
// and the covered fraction; the coverage box grows.
void coverRect(Canvas& canvas, double xa, double ya, double xb, double yb);

// coverRect followed by blendCoverage in one colour within the clip box
// (bounds inclusive), for a canvas holding no coverage (an empty coverage
// box): each covered pixel within the clip is painted by its covered fraction
// straight away instead of through the coverage layer. The pixels, the ink
// box, the tile marks and the coverage box are those of the two calls.
void blendRectAlone(Canvas& canvas, double xa, double ya, double xb, double yb, ColorRgb color, int32_t clipMinX,
                    int32_t clipMinY, int32_t clipMaxX, int32_t clipMaxY);

}  // namespace qv
