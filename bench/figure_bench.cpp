// saveFigure end to end: a heat map of 256 samples by 8640 frequency bins with
// its colour bar is rendered on the main thread, trimmed and written by a PNG
// writer; the time runs until the writer has finished.
// Run: build/bench/figure_bench [folder for the written file] [runs]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "plot/figure.h"
#include "plot/plot_context.h"
#include "plot/png_writers.h"
#include "plot/render.h"

namespace {

constexpr int kSamples = 256;
constexpr int kBins = 8640;

// A drift scan's spectra: a bandpass, a line that moves with the sample, noise.
qv::DoubleArray syntheticSpectra() {
    std::mt19937_64 rng(3);
    std::normal_distribution<double> noise(0.0, 0.02);
    qv::DoubleArray values(size_t(kSamples) * kBins);
    for (int bin = 0; bin < kBins; ++bin) {
        double f = double(bin) / (kBins - 1);
        double bandpass = 1.0 - 0.6 * std::pow(2.0 * f - 1.0, 8.0);
        for (int s = 0; s < kSamples; ++s) {
            double centre = 0.5 + 0.15 * std::sin(s * 0.05);
            double line = 0.8 * std::exp(-std::pow((f - centre) / 0.01, 2.0));
            values[size_t(bin) * kSamples + s] = bandpass + line + noise(rng);
        }
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : ".";
    int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    qv::DoubleArray values = syntheticSpectra();
    auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    double best = 1e300;
    qv::PlotContext context;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        qv::Figure figure = qv::newFigure(context, folder + "/figure_bench_heatmap.png");
        qv::Axes& axes = figure.axes;
        qv::addHeatImage(axes, qv::newHeatImage(kSamples, kBins, values, -0.5, kSamples - 0.5, 0.0, kBins, *lo, *hi));
        axes.colorBar = true;
        axes.colorBarMin = *lo;
        axes.colorBarMax = *hi;
        axes.xLabel = "Ant Sample Number (last=255) with UTC Hour:Min (last=23:59)";
        axes.yLabel = ":  Frequency Bin";
        qv::saveFigure(context, std::move(figure));
        qv::joinAllPngWriters(context.writers);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        printf("run %d: %.3f s\n", run + 1, seconds);
    }
    printf("saveFigure of a %d x %d heat map with colour bar: best %.3f s of %d runs\n", kSamples, kBins, best,
           runs);
    return 0;
}
