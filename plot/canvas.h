// The float RGB working image with its coverage layer, the drawing primitives
// and the colours.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qv {

struct ColorRgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

struct Canvas {
    int32_t width = 0;
    int32_t height = 0;
    FloatArray rgb;       // width * height * 3, row after row, R G B; white is 1.0
    FloatArray coverage;  // width * height, the shape being built; 0 between shapes
    int32_t covMinX = 0, covMinY = 0, covMaxX = -1, covMaxY = -1;  // empty when covMaxX < 0
    int32_t inkMinX = 0, inkMinY = 0, inkMaxX = -1, inkMaxY = -1;  // box of painted pixels
};

}  // namespace qv
