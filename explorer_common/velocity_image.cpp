#include "explorer_common/velocity_image.h"

namespace qv {

ContourSet velocityImageGrid(const DoubleArray& values, const DoubleArray& velocityAxis, int64_t rows,
                             int64_t columns, double firstAngle) {
    ContourSet set;
    set.nx = int32_t(columns);
    set.ny = int32_t(rows);
    set.x.resize(size_t(rows * columns));
    set.y.resize(size_t(rows * columns));
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < columns; ++c) {
            set.x[size_t(r * columns + c)] = firstAngle + double(c);
            set.y[size_t(r * columns + c)] = velocityAxis[size_t(r)];
        }
    }
    set.z = values;
    set.asLines = 0;
    return set;
}

void setLevelColorBar(Axes& axes, const DoubleArray& levels) {
    axes.colorBar = 1;
    axes.colorBarBounds = levels;
    if (!levels.empty()) {
        axes.colorBarMin = levels.front();
        axes.colorBarMax = levels.back();
    }
    axes.colorBarPad = 0.06;
}

}  // namespace qv
