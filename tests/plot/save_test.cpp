// Whole figures saved as PNG files in the build directory, for a look by eye
// as well as the checks here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "plot/plot_context.h"
#include "plot/png_writers.h"
#include "plot/render.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "tests/oracle.h"

namespace qv {
namespace {

// Width and height from the IHDR chunk of a PNG file; false when unreadable.
bool pngSize(const String& path, uint32_t& width, uint32_t& height) {
    String bytes;
    if (!readWholeFile(path, bytes) || bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return false;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    width = u32(16);
    height = u32(20);
    return true;
}

// Saves the figure and checks that the file holds the trimmed canvas: its
// size here, and with pngcheck and PIL (the png oracle) that it is a valid
// PNG whose pixels are exactly the trimmed canvas.
void saveAndCheck(Figure figure, const String& name) {
    deleteFile(name);
    PlotContext context;
    saveFigure(context, std::move(figure));
    PngJob trimmed;
    trimCanvasToJob(context.canvas, trimmed);
    joinAllPngWriters(context.writers);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(pngSize(name, w, h)) << name;
    EXPECT_EQ(int64_t(w), trimmed.width);
    EXPECT_EQ(int64_t(h), trimmed.height);

    const String raw = name + ".rgb", manifest = name + ".checks.tsv";
    FILE* f = fopen(raw.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(trimmed.rgb.data(), 1, trimmed.rgb.size(), f);
    fclose(f);
    f = fopen(manifest.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "png\t%s\t%s\t%d\t%d\n", name.c_str(), raw.c_str(), int(trimmed.width), int(trimmed.height));
    fclose(f);
    EXPECT_EQ(qvtest::runPythonOracle("tests/codec/png_oracle.py", {manifest}), 0) << name;
}

Figure sampleHeatMap(const String& name) {
    Figure f = newFigure(PlotContext(), name);
    const int nx = 120, ny = 80;
    DoubleArray grid;
    double lo = 1e300, hi = -1e300;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double v = 1000.0 + 40.0 * std::exp(-std::pow((j - 40 - 10 * std::sin(i / 15.0)) / 6.0, 2)) +
                             0.02 * i;
            grid.push_back(j == 60 && i > 30 && i < 50 ? NAN : v);
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
        }
    addHeatImage(f.axes, newHeatImage(nx, ny, grid, 0, nx, -1.5, 1.5, lo, hi));
    f.axes.colorBar = true;
    f.axes.colorBarMin = lo;
    f.axes.colorBarMax = hi;
    f.axes.xLabel = "Ant Sample Number (last=119)";
    f.axes.yLabel = ":  Doppler MHz from 1420.406 MHz";
    f.axes.title = "AntXTVT Spectra Heat Map";
    return f;
}

Figure sampleLinePlot(const String& name) {
    Figure f = newFigure(PlotContext(), name);
    Axes& a = f.axes;
    DoubleArray x, s1, s2, s3;
    for (int i = 0; i <= 200; ++i) {
        x.push_back(i);
        s1.push_back(std::sin(i / 20.0) * 2e-5);
        s2.push_back(std::cos(i / 30.0) * 1.5e-5);
        s3.push_back(i % 10 == 0 ? (i - 100) * 1e-7 : NAN);
    }
    addLineSeries(a, newLineSeriesXY(x, s1, "blue", 1.5));
    addLineSeries(a, newLineSeriesXY(x, s2, "red", 0.5));
    LineSeries dots = newLineSeriesXY(x, s3, "green", 1.5);
    dots.markerKind = 1;
    dots.showLine = false;
    addLineSeries(a, std::move(dots));
    a.xTicksSet = true;
    for (int i = 0; i <= 200; i += 25) {
        a.xTicks.push_back(i);
        a.xTickLabels.push_back(formatString("%d  %02d:%02d", i, 10 + i / 60, i % 60));
    }
    a.xTickRotation = 45;
    a.xTickLabelsRightAligned = true;
    a.xLimitsSet = true;
    a.xMin = 0;
    a.xMax = 200;
    a.grid = true;
    a.xLabel = "Ant Sample Number (last=200) with UTC Hour:Min (last=13:20)";
    a.yLabel = "Power";
    a.title = "Signal Progression\n\n qvMerkRawSamplesUseL = [0, 200]";
    return f;
}

TEST(PlotSave, HeatMapWithColourBar) { saveAndCheck(sampleHeatMap("plot_sample_heatmap.png"), "plot_sample_heatmap.png"); }

TEST(PlotSave, LinePlotWithRotatedTicksAndTwoLineTitle) {
    saveAndCheck(sampleLinePlot("plot_sample_lines.png"), "plot_sample_lines.png");
}

TEST(PlotSave, WriterThreadsDrawTheSameBytesAsTheMainThread) {
    // Figures of different sizes in turn, so drawing writers reuse canvases
    // left by other pictures; every file must equal the main thread's.
    for (int32_t limit : {1, 3}) {
        PlotContext onWriters, onMain;
        onWriters.drawOnWriters = true;
        setPngThreadLimit(onWriters.writers, limit);
        StringList names;
        for (int k = 0; k < 6; ++k) {
            const String name = formatString("writer_draw_%d_%d", limit, k);
            names.push_back(name);
            for (PlotContext* context : {&onWriters, &onMain}) {
                const String file = name + (context == &onMain ? "_main.png" : "_writer.png");
                Figure f = k % 2 == 0 ? sampleHeatMap(file) : sampleLinePlot(file);
                if (k == 4) f.width = 900;
                if (k == 5) {
                    // A figure with a drawing routine of its own.
                    saveFigureDrawnBy(*context, std::move(f), [](Canvas& canvas, const Figure& figure) {
                        resizeCanvas(canvas, figure.width, figure.height);
                        drawThickLine(canvas, 10.0, 20.0, figure.width - 30.0, figure.height - 5.0, 7.5);
                        blendCoverage(canvas, colorByName("C0"));
                    });
                    continue;
                }
                saveFigure(*context, std::move(f));
            }
        }
        joinAllPngWriters(onWriters.writers);
        joinAllPngWriters(onMain.writers);
        for (const String& name : names) {
            String a, b;
            ASSERT_TRUE(readWholeFile(name + "_main.png", a)) << name;
            ASSERT_TRUE(readWholeFile(name + "_writer.png", b)) << name;
            EXPECT_TRUE(a == b) << name;
            deleteFile(name + "_main.png");
            deleteFile(name + "_writer.png");
        }
    }
}

// A picture whose every pixel differs from its neighbours: its deflate stream
// outgrows the quarter of the filtered rows the encoder first makes for it.
Figure noiseHeatMap(const String& name, int32_t cells) {
    Figure f = newFigure(PlotContext(), name);
    DoubleArray grid;
    uint32_t state = 12345;
    for (int32_t k = 0; k < cells * cells; ++k) {
        state = state * 1664525u + 1013904223u;
        grid.push_back(double(state >> 8));
    }
    addHeatImage(f.axes, newHeatImage(cells, cells, grid, 0, cells, 0, cells, 0.0, double(1u << 24)));
    f.width = cells;
    f.height = cells;
    return f;
}

// The scratch a drawing writer's trim and encoding really hold stays within
// what the pool counted for it: the reserve taken while it draws and the
// count once trimmed. A picture that compresses worse than the encoder's
// first stream is the exception the pool learns from: every reserve after it
// covers what it held.
TEST(PlotSave, WrittenPicturesStayWithinTheScratchCounted) {
    struct Case {
        const char* kind;
        int32_t width, height;  // 0: the figure's own
        bool compressible;
    };
    const Case cases[] = {{"heat", 0, 0, true},  {"lines", 0, 0, true},      {"lines", 900, 0, true},
                          {"heat", 600, 400, true}, {"noise", 0, 0, false},     {"lines", 0, 0, true},
                          {"noise", 0, 0, false}, {"lines", 3000, 2000, true}, {"heat", 500, 300, true}};
    PngWriterPool pool;
    setPngThreadLimit(pool, 16);
    int64_t largestHeld = 0;
    int k = 0;
    for (const Case& c : cases) {
        const String name = formatString("writer_scratch_%d_%s.png", k++, c.kind);
        Figure f = String(c.kind) == "noise" ? noiseHeatMap(name, 1200)
                   : String(c.kind) == "heat" ? sampleHeatMap(name)
                                              : sampleLinePlot(name);
        if (c.width > 0) f.width = c.width;
        if (c.height > 0) f.height = c.height;
        ASSERT_TRUE(queueFigureRender(pool, f, TitlePlacement::AboveBox)) << name;
        const PngWriter& writer = pool.running.back();
        while (!writer.render->encoded.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int64_t held = writer.render->encodedScratchBytes;
        EXPECT_GE(writer.scratchReserve, largestHeld) << name;
        if (c.compressible) {
            EXPECT_LE(held, writer.render->scratchBytes) << name;
            EXPECT_LE(held, writer.scratchReserve) << name;
        }
        largestHeld = std::max(largestHeld, held);
    }
    joinAllPngWriters(pool);
    for (int j = 0; j < k; ++j) {
        const String name = formatString("writer_scratch_%d_%s.png", j, cases[j].kind);
        EXPECT_TRUE(fileExists(name)) << name;
        deleteFile(name);
    }
}

// Canvases of drawing writers are reused by the next figures; the pool never
// holds more than its budget admits (one canvas when a single canvas is over
// it; otherwise the bytes it counts, which follow the pages a canvas really
// holds, so how many canvases fit depends on what was drawn), and
// joinAllPngWriters frees the spare ones. The pictures stay those of the main
// thread.
TEST(PlotSave, WriterCanvasesStayWithinTheBudget) {
    const int64_t canvasBytes = int64_t(1920 + 2 * kFigureOriginX) * (1440 + 2 * kFigureOriginY) * 16;
    struct Case {
        int64_t budget;
        size_t mostCanvases;  // SIZE_MAX: bounded by the bytes counted alone
    };
    for (const Case& c : {Case{1, 1}, Case{canvasBytes * 5 / 2, SIZE_MAX}}) {
        PlotContext onWriters, onMain;
        onWriters.drawOnWriters = true;
        onWriters.writers.byteBudget = c.budget;
        setPngThreadLimit(onWriters.writers, 4);
        StringList names;
        for (int k = 0; k < 8; ++k) {
            const String name = formatString("writer_budget_%lld_%d", (long long)c.budget, k);
            names.push_back(name);
            for (PlotContext* context : {&onWriters, &onMain}) {
                const String file = name + (context == &onMain ? "_main.png" : "_writer.png");
                Figure f = k % 3 == 0 ? sampleHeatMap(file) : sampleLinePlot(file);
                if (k == 5) f.width = 900;
                saveFigure(*context, std::move(f));
            }
            const PngWriterPool& pool = onWriters.writers;
            size_t canvases = pool.spareCanvases.size();
            for (const PngWriter& w : pool.running)
                canvases += w.render != nullptr && w.render->canvasState.load() <= kCanvasOffered;
            EXPECT_LE(canvases, c.mostCanvases) << name;
            if (canvases > 1) {
                EXPECT_LE(pngPoolBytesHeld(pool), c.budget) << name;
            }
        }
        joinAllPngWriters(onWriters.writers);
        joinAllPngWriters(onMain.writers);
        EXPECT_TRUE(onWriters.writers.spareCanvases.empty());
        EXPECT_EQ(onWriters.writers.canvasBytes, 0);
        for (const String& name : names) {
            String a, b;
            ASSERT_TRUE(readWholeFile(name + "_main.png", a)) << name;
            ASSERT_TRUE(readWholeFile(name + "_writer.png", b)) << name;
            EXPECT_TRUE(a == b) << name;
            deleteFile(name + "_main.png");
            deleteFile(name + "_writer.png");
        }
    }
}

}  // namespace
}  // namespace qv
