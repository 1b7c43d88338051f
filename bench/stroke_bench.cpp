// Stroking whole line series: the column stroke (strokeSegments, on 1 and
// more threads) against drawThickLine segment by segment, on series of
// qvVesk's size (233,280 points across a 1,500 x 900 px box, 1.5 pt lines)
// of several shapes; every canvas is checked to be bit for bit the same.
// Then (shape 4) a run family's picture: 30 days of white noise over the
// whole box, each across the whole width in the run colours, blended
// together (strokeAndBlendSeries) against one stroke and blend per series in
// turn; the pictures are checked to be bit for bit the same.
// Run: build/bench/stroke_bench [points] [runs] [threads] [only this shape, 0-4]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "plot/canvas.h"
#include "plot/stroke.h"

namespace {

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int32_t kCanvasW = 3965, kCanvasH = 2300;           // a figure with the drawing margin
constexpr double kLeft = 1000.0, kTop = 600.0, kBoxW = 1500.0, kBoxH = 900.0;
constexpr double kWidth = 6.25;                                // 1.5 pt at 300 dpi
constexpr double kMinPointMove = 0.3;                          // as drawLineSeries skips points

// The drawn segments of a series of n values, as drawLineSeries keeps them.
std::vector<qv::StrokeSegment> segmentsOf(const std::vector<double>& v) {
    double lo = v[0], hi = v[0];
    for (double y : v) lo = std::fmin(lo, y), hi = std::fmax(hi, y);
    std::vector<qv::StrokeSegment> out;
    const size_t n = v.size();
    double lastX = kLeft, lastY = kTop + kBoxH - (v[0] - lo) / (hi - lo) * kBoxH;
    for (size_t j = 1; j < n; ++j) {
        const double x = kLeft + double(j) / double(n - 1) * kBoxW;
        const double y = kTop + kBoxH - (v[j] - lo) / (hi - lo) * kBoxH;
        if (std::fabs(x - lastX) < kMinPointMove && std::fabs(y - lastY) < kMinPointMove) continue;
        out.push_back({lastX, lastY, x, y});
        lastX = x;
        lastY = y;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t n = argc > 1 ? size_t(std::atoll(argv[1])) : 233280;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const int32_t threads = argc > 3 ? int32_t(std::atoi(argv[3])) : 4;
    const int only = argc > 4 ? std::atoi(argv[4]) : -1;
    std::mt19937_64 random(7);
    std::normal_distribution<double> gauss(0.0, 1.0);
    struct Shape {
        const char* name;
        std::vector<double> values;
    };
    Shape shapes[4] = {{"noise (slope plots)", {}}, {"random walk", {}}, {"smooth with spikes", {}},
                       {"one day of 30, noisy", {}}};
    double walk = 0.0;
    for (size_t j = 0; j < n; ++j) {
        shapes[0].values.push_back(gauss(random) + (j % 7000 == 0 ? 6.0 : 0.0));
        walk += gauss(random);
        shapes[1].values.push_back(walk);
        const double phase = std::fmod(double(j) / 7000.0, 1.0) - 0.5;
        shapes[2].values.push_back(std::sin(double(j) / 900.0) + 30.0 / (1.0 + 4000.0 * phase * phase));
        // 1/30 of the points across the whole box, noise of about 4 px
        if (j < n / 30) shapes[3].values.push_back(std::sin(double(j) * 30.0 / 20000.0) * 200.0 + gauss(random) * 2.0);
    }
    std::printf("%zu points, %d runs (best), %d threads for the threaded column stroke\n", n, runs, threads);
    qv::Canvas reference, stroked;
    for (const Shape& shape : shapes) {
        if (only >= 0 && &shape != &shapes[only]) continue;
        const std::vector<qv::StrokeSegment> segments = segmentsOf(shape.values);
        double best[3] = {1e300, 1e300, 1e300};
        for (int run = 0; run < runs; ++run) {
            qv::resizeCanvas(reference, kCanvasW, kCanvasH);
            std::fill(reference.coverage.begin(), reference.coverage.end(), 0.0f);  // never blended here
            double t = seconds();
            for (const qv::StrokeSegment& s : segments) qv::drawThickLine(reference, s.x0, s.y0, s.x1, s.y1, kWidth);
            best[0] = std::fmin(best[0], seconds() - t);
            for (int k = 1; k < 3; ++k) {
                qv::resizeCanvas(stroked, kCanvasW, kCanvasH);
                std::fill(stroked.coverage.begin(), stroked.coverage.end(), 0.0f);
                t = seconds();
                qv::strokeSegments(stroked, segments.data(), segments.size(), kWidth, k == 1 ? 1 : threads);
                best[k] = std::fmin(best[k], seconds() - t);
                if (std::memcmp(stroked.coverage.data(), reference.coverage.data(),
                                reference.coverage.size() * sizeof(float)) != 0 ||
                    stroked.covMinX != reference.covMinX || stroked.covMaxX != reference.covMaxX ||
                    stroked.covMinY != reference.covMinY || stroked.covMaxY != reference.covMaxY) {
                    std::printf("%s: the column stroke DIFFERS from the segment stroke\n", shape.name);
                    return 1;
                }
            }
        }
        std::printf("%-20s %7zu segments: segment by segment %.3f s, columns %.3f s (%.1fx), "
                    "columns on %d threads %.3f s (%.1fx); same coverage\n",
                    shape.name, segments.size(), best[0], best[1], best[0] / best[1], threads, best[2],
                    best[0] / best[2]);
    }
    if (only < 0 || only == 4) {
        // 30 days of the points each, in the run colours, over a white canvas.
        const char* const colours[] = {"brown", "red", "orange", "yellow", "green", "blue", "violet"};
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::vector<qv::StrokeSegment>> days;
        std::vector<qv::StrokeSeries> series;
        size_t total = 0;
        for (int d = 0; d < 30; ++d) {
            std::vector<double> values(n / 30);
            for (double& v : values) v = unit(random);
            days.push_back(segmentsOf(values));
            total += days.back().size();
        }
        for (size_t d = 0; d < days.size(); ++d)
            series.push_back({days[d].data(), days[d].size(), kWidth, qv::colorByName(colours[d % 7])});
        const int32_t clipMinX = int32_t(kLeft), clipMinY = int32_t(kTop);
        const int32_t clipMaxX = int32_t(kLeft + kBoxW), clipMaxY = int32_t(kTop + kBoxH);
        double best[3] = {1e300, 1e300, 1e300};
        for (int run = 0; run < runs; ++run) {
            qv::resizeCanvas(reference, kCanvasW, kCanvasH);
            double t = seconds();
            for (const qv::StrokeSeries& one : series) {
                qv::strokeSegments(reference, one.segments, one.count, one.width);
                qv::blendCoverage(reference, one.color, clipMinX, clipMinY, clipMaxX, clipMaxY);
            }
            best[0] = std::fmin(best[0], seconds() - t);
            for (int k = 1; k < 3; ++k) {
                qv::resizeCanvas(stroked, kCanvasW, kCanvasH);
                t = seconds();
                qv::strokeAndBlendSeries(stroked, series.data(), series.size(), clipMinX, clipMinY, clipMaxX,
                                         clipMaxY, k == 1 ? 1 : threads);
                best[k] = std::fmin(best[k], seconds() - t);
                if (std::memcmp(stroked.rgb.data(), reference.rgb.data(), reference.rgb.size() * sizeof(float)) !=
                    0) {
                    std::printf("30 noisy days: the series blended together DIFFER from one after another\n");
                    return 1;
                }
            }
        }
        std::printf("%-20s %7zu segments: one after another %.3f s, together %.3f s (%.1fx), "
                    "together on %d threads %.3f s (%.1fx); same picture\n",
                    "30 noisy days", total, best[0], best[1], best[0] / best[1], threads, best[2],
                    best[0] / best[2]);
    }
    return 0;
}
