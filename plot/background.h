// A picture drawn behind the data of an axes (the sky mapper's decoded
// background), sampled bilinearly at every canvas pixel of the box.
#pragma once

#include <cstdint>

#include "plot/axes_map.h"
#include "plot/canvas.h"
#include "runtime/containers.h"

namespace qv {

// 8-bit RGB rows, row 0 first. Pixel column i covers data x around
// xOrigin + i * xStep, pixel row j data y around yOrigin + j * yStep.
struct BackgroundPicture {
    int32_t width = 0;
    int32_t height = 0;
    ByteArray rgb;  // width * height * 3 bytes
    double xOrigin = 0.0, xStep = 1.0;
    double yOrigin = 0.0, yStep = 1.0;
};

// Writes (not blends) every canvas pixel of the box whose centre falls on the
// picture (within half a picture pixel of its outer pixel centres), mixing the
// four nearest picture pixels bilinearly; other pixels stay as they are. A
// picture with a zero or non-finite step, no pixels or too few bytes draws
// nothing.
void drawBackground(Canvas& canvas, const BackgroundPicture& picture, const AxesMapping& map);

}  // namespace qv
