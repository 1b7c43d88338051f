// Whole polar pictures in the two programs' forms, written as PNG files in
// the build directory (for a look by eye too) and checked with pngcheck and
// PIL: valid 8-bit RGB at 300 dpi, the trimmed size, a white border and the
// colours of the rim, rings, texts, markers and image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plot/polar_figure.h"
#include "plot/png_writers.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "tests/oracle.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = 0.01745329251;

// The galaxy explorer's form: an image by longitude row and velocity bin,
// spokes with labels, a ring, quadrant texts and both side texts.
PolarFigure galaxyFigure(int32_t bins) {
    PolarFigure f;
    initPolarFigure(f);
    f.fileName = "polar_galaxy_sample.png";
    f.title = "Polar sample 520";
    f.angleCount = 361;
    f.radialCount = bins;
    double lo = 1e300, hi = -1e300;
    for (int k = 0; k <= 360; ++k) {
        const double lon = k - 180.0;
        for (int b = 0; b < bins; ++b) {
            // A ridge whose velocity swings with longitude, on a floor of 1.
            const double centre = bins * (0.5 + 0.3 * std::sin(lon * kPi / 180.0));
            const double v = std::fabs(lon) > 150.0 ? 1.0 : 1.0 + 50.0 * std::exp(-std::pow((b - centre) / 4.0, 2));
            f.values.push_back(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    f.vMin = f.colourBarMin = lo;
    f.vMax = f.colourBarMax = hi;
    f.rMin = -0.5;
    f.rMax = bins - 0.5;
    f.rings = {bins * 0.5};
    f.spokes = {90.0, 180.0, 270.0, 360.0};
    f.spokeLabels = {"-90", "0", "90", "180 and -180"};
    f.bottomLabel = "Galactic Longitude (degrees) of Spectra";
    f.sideLabel = "Increasing Radius Is Increasing \"Velocity\",\n\nIncreasing Radius Is Increasing Receding\n\n";
    const ColorRgb red{1.0f, 0.0f, 0.0f}, blue{0.0f, 0.0f, 1.0f};
    const double n = bins;
    f.texts = {
        {-2.55, n * 1.1, "Quadrant 1", red, TextAlignH::Right, TextAlignV::Baseline},
        {-0.6, n * 1.1, "Quadrant 2", red, TextAlignH::Right, TextAlignV::Baseline},
        {0.6, n * 1.1, "Quadrant 3", red, TextAlignH::Left, TextAlignV::Baseline},
        {2.55, n * 1.1, "Quadrant 4", red, TextAlignH::Left, TextAlignV::Baseline},
        {-3.05, n * 1.1 * 0.95, "Toward", blue, TextAlignH::Right, TextAlignV::Baseline},
        {3.05, n * 1.1 * 0.95, "Galactic Center", blue, TextAlignH::Left, TextAlignV::Baseline},
        {-2.2, n * 1.1 * 0.95, "Sun at\nCenter", blue, TextAlignH::Right, TextAlignV::Baseline},
    };
    return f;
}

// The longitude explorer's form: a black disc, angle 0 to the left, rays of
// value-coloured markers by latitude, the Sun as two centre markers and the
// viridis colour-bar strip.
PolarFigure longitudeFigure() {
    const double rim = 7.3788e17;
    PolarFigure f;
    initPolarFigure(f);
    f.fileName = "polar_longitude_sample.png";
    f.title = "Polar sample 570";
    f.sideLabel = "Possible Galactic Atomic Hydrogen\n\nSun = Yellow Dot\n\n";
    f.rMin = 0.0;
    f.rMax = rim;
    f.angleZeroLeft = true;
    f.discRed = f.discGreen = f.discBlue = 0.0f;
    f.colourBarGradient = true;
    f.rings = {rim};
    f.spokes = {0.0, 90.0, 180.0, 270.0};
    f.spokeLabels = {"0", "                           -90 Galactic Latitude", "", "90"};
    for (int lat = -20; lat <= 20; lat += 4) {
        PolarSeries s;
        double lo = 1e300, hi = -1e300;
        for (int j = 0; j < 120; ++j) {
            s.angle.push_back(lat * -kDegree);
            // Distances out to beyond the rim, with a gap of no distance.
            s.radius.push_back(j >= 40 && j < 50 ? NAN : j * rim / 100.0);
            const double v =
                1.0 + std::exp(-std::pow((j - 30 - lat) / 6.0, 2)) + 0.5 * std::exp(-std::pow((j - 80) / 10.0, 2));
            s.values.push_back(v);
            if (!std::isnan(s.radius.back())) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        s.vMin = lo;
        s.vMax = hi;
        s.color = ColorRgb{0.0f, 0.0f, 0.0f};
        s.markerSize = 10.416666666666668;
        s.alpha = 0.75;
        f.series.push_back(std::move(s));
    }
    addPointMarker(f, ColorRgb{0.0f, 0.0f, 0.0f}, 120.0, 0.75);
    addPointMarker(f, ColorRgb{1.0f, 1.0f, 0.0f}, 100.0, 1.0);
    return f;
}

TEST(PolarPng, BothFormsWriteValidPictures) {
    struct Picture {
        PolarFigure figure;
        std::vector<std::string> checks;
    };
    std::vector<Picture> pictures;
    pictures.push_back({galaxyFigure(64), {"colour=000000", "colour=b0b0b0", "colour=ff0000", "distinct=200"}});
    pictures.push_back({longitudeFigure(), {"colour=000000", "colour=ffff00", "distinct=200"}});

    PlotContext context;
    const std::string manifest = "polar_png_checks.txt";
    FILE* out = std::fopen(manifest.c_str(), "w");
    ASSERT_NE(out, nullptr);
    for (const Picture& p : pictures) {
        deleteFile(p.figure.fileName);
        renderPolarFigure(context, p.figure);
        PngJob trimmed;
        trimCanvasToJob(context.canvas, trimmed);
        // Both pictures hold the disc, its labels and the colour bar.
        EXPECT_GT(trimmed.width, 1400);
        EXPECT_GT(trimmed.height, 1200);
        std::string line = p.figure.fileName + " " + std::to_string(trimmed.width) + " " +
                           std::to_string(trimmed.width) + " " + std::to_string(trimmed.height) + " " +
                           std::to_string(trimmed.height);
        for (const std::string& c : p.checks) line += " " + c;
        std::fprintf(out, "%s\n", line.c_str());
    }
    std::fclose(out);
    joinAllPngWriters(context.writers);
    for (const Picture& p : pictures) EXPECT_TRUE(fileExists(p.figure.fileName)) << p.figure.fileName;
    EXPECT_EQ(qvtest::runPythonOracle("tests/condenser_plots/png_check.py", {manifest}), 0);
}

TEST(PolarPng, WriterThreadsDrawTheSameBytesAsTheMainThread) {
    // Both forms in turn, between plain figures, so that drawing writers reuse
    // canvases of other sizes; every file must equal the main thread's.
    for (int32_t limit : {1, 3}) {
        PlotContext onWriters, onMain;
        onWriters.drawOnWriters = true;
        setPngThreadLimit(onWriters.writers, limit);
        StringList names;
        for (int k = 0; k < 4; ++k) {
            const String name = formatString("polar_writer_draw_%d_%d", limit, k);
            names.push_back(name);
            for (PlotContext* context : {&onWriters, &onMain}) {
                const String file = name + (context == &onMain ? "_main.png" : "_writer.png");
                if (k == 2) {
                    Figure plain = newFigure(*context, file);
                    plain.width = 900;
                    saveFigure(*context, std::move(plain));
                    continue;
                }
                PolarFigure f = k % 2 == 0 ? galaxyFigure(64) : longitudeFigure();
                f.fileName = file;
                renderPolarFigure(*context, std::move(f));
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

}  // namespace
}  // namespace qv

