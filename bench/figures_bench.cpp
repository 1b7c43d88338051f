// Rendering speed of the explorers' heavy figure items (drawFigure only, no
// PNG): a 721 x 361 grid as a 100-level filled contour set under a 20-level
// line set, and 50,000 value-coloured scatter points. The goal is well under
// a second each. The filled set is also timed at 10 and 1000 levels: its cost
// must grow with the pixels, not with the number of levels.
// Run: build/bench/figures_bench [runs]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "plot/render.h"

namespace {

constexpr int32_t kNx = 721;  // longitude -180..180 in half degrees
constexpr int32_t kNy = 361;  // latitude -90..90 in half degrees

qv::ContourSet skyGrid(int32_t levelCount, bool lines) {
    qv::ContourSet set;
    set.nx = kNx;
    set.ny = kNy;
    for (int32_t k = 0; k < kNy; ++k)
        for (int32_t l = 0; l < kNx; ++l) {
            const double x = -180.0 + 0.5 * l, y = -90.0 + 0.5 * k;
            set.x.push_back(x);
            set.y.push_back(y);
            set.z.push_back(std::sin(x * 0.05) * std::cos(y * 0.07) + 0.1 * std::sin(x * y * 0.001));
        }
    for (int32_t i = 0; i <= levelCount; ++i) set.levels.push_back(-1.2 + 2.4 * i / levelCount);
    set.asLines = lines;
    set.lineWidth = 0.83;
    return set;
}

qv::Figure gridFigure(int32_t filledLevels, bool withLines) {
    qv::Figure f;
    f.axes.xLimitsSet = f.axes.yLimitsSet = true;
    f.axes.xMin = 180, f.axes.xMax = -180, f.axes.yMin = -90, f.axes.yMax = 90;
    qv::addContourSet(f.axes, skyGrid(filledLevels, false));
    if (withLines) qv::addContourSet(f.axes, skyGrid(20, true));
    return f;
}

qv::Figure scatterFigure() {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    qv::DoubleArray x, y, c;
    for (int i = 0; i < 50000; ++i) {
        x.push_back(360.0 * u(rng));
        y.push_back(180.0 * u(rng) - 90.0);
        c.push_back(u(rng));
    }
    qv::Figure f;
    f.axes.xLimitsSet = f.axes.yLimitsSet = true;
    f.axes.xMin = 360, f.axes.xMax = 0, f.axes.yMin = -90, f.axes.yMax = 90;
    qv::addScatterSeries(f.axes, qv::newScatterSeries(x, y, c, 4.0, 1));
    f.axes.hColorBar = true;
    return f;
}

template <class Make>
double bestSeconds(qv::Canvas& canvas, int runs, Make make) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        qv::Figure figure = make();  // built outside the timed part
        const auto start = std::chrono::steady_clock::now();
        qv::drawFigure(canvas, figure);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    qv::Canvas canvas;
    std::printf("721 x 361 grid, 100 filled levels + 20 line levels: %.3f s\n",
                bestSeconds(canvas, runs, [] { return gridFigure(100, true); }));
    std::printf("50,000 value-coloured scatter points:              %.3f s\n",
                bestSeconds(canvas, runs, scatterFigure));
    for (int32_t levels : {10, 100, 1000})
        std::printf("721 x 361 grid, %4d filled levels alone:          %.3f s\n", levels,
                    bestSeconds(canvas, runs, [levels] { return gridFigure(levels, false); }));
    return 0;
}
