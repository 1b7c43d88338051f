// A gallery of the explorers' figure items, one PNG per item, written into the
// build tree (plot_gallery/) and checked with pngcheck and PIL: filled
// contours, contour lines, value-coloured scatter, both new colour bars, the
// background picture and styled texts in every font. The pictures are meant to
// be looked at when the renderer changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/oracle.h"
#include "plot/plot_context.h"
#include "plot/render.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A smooth field over longitude 0..360 and latitude -90..90 in 2-degree steps.
ContourSet skyField(bool lines, int32_t levelCount) {
    ContourSet set;
    set.nx = 181;
    set.ny = 91;
    double lo = INFINITY, hi = -INFINITY;
    for (int32_t k = 0; k < set.ny; ++k)
        for (int32_t l = 0; l < set.nx; ++l) {
            const double x = l * 2.0, y = -90.0 + k * 2.0;
            const double z = std::sin(x * M_PI / 90.0) * std::cos(y * M_PI / 60.0) + 0.3 * std::sin(y * M_PI / 45.0);
            set.x.push_back(x);
            set.y.push_back(y);
            set.z.push_back(z);
            lo = std::fmin(lo, z);
            hi = std::fmax(hi, z);
        }
    // A hole of missing values.
    for (int32_t k = 40; k < 50; ++k)
        for (int32_t l = 120; l < 135; ++l) set.z[size_t(k * set.nx + l)] = NAN;
    const double steps[] = {1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10};
    for (double v : maxNTicks(lo, hi, levelCount + 1, steps, 1)) set.levels.push_back(v);
    set.asLines = lines;
    set.lineWidth = 0.83 * 4;
    set.color = {0, 0, 0};
    return set;
}

Figure skyFigure(PlotContext& context, const std::string& file, const char* title) {
    Figure f = newFigure(context, file);
    f.axes.title = title;
    f.axes.xLimitsSet = f.axes.yLimitsSet = true;
    f.axes.xMin = 360;
    f.axes.xMax = 0;
    f.axes.yMin = -90;
    f.axes.yMax = 90;
    f.axes.xLabel = "Galactic longitude (deg)";
    f.axes.yLabel = "Galactic latitude (deg)";
    setTicks(f.axes, true, {360, 270, 180, 90, 0}, {"360", "270", "180", "90", "0"});
    return f;
}

class PlotGallery : public testing::Test {
protected:
    void SetUp() override {
        const char* binary = std::getenv("QV_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        folder = std::string(binary) + "/plot_gallery";
        fs::create_directories(folder);
        context.writers.limit = 2;
    }

    std::string path(const char* name) const { return folder + "/" + name; }

    std::string folder;
    PlotContext context;
    std::vector<std::string> manifest;  // one line per picture for png_check.py
};

TEST_F(PlotGallery, OnePicturePerNewItem) {
    // 1. Filled contours: 100 levels, a NaN hole, a vertical gradient bar.
    {
        Figure f = skyFigure(context, path("gallery_filled_contours.png"), "Filled contours, 100 levels");
        ContourSet set = skyField(false, 100);
        f.axes.colorBar = true;
        f.axes.colorBarMin = set.levels.front();
        f.axes.colorBarMax = set.levels.back();
        addContourSet(f.axes, std::move(set));
        saveFigure(context, std::move(f));
        manifest.push_back("gallery_filled_contours.png distinct=80");
    }
    // 2. Contour lines: 20 levels in black over nothing else.
    {
        Figure f = skyFigure(context, path("gallery_contour_lines.png"), "Contour lines, 20 levels");
        addContourSet(f.axes, skyField(true, 20));
        saveFigure(context, std::move(f));
        manifest.push_back("gallery_contour_lines.png colour=000000");
    }
    // 3. Scatter coloured by value: discs and bars, one NaN value drawn white.
    {
        Figure f = newFigure(context, path("gallery_scatter_values.png"));
        f.axes.title = "Scatter coloured by value";
        f.axes.xLimitsSet = f.axes.yLimitsSet = true;
        f.axes.xMin = 0, f.axes.xMax = 10, f.axes.yMin = -1.5, f.axes.yMax = 1.5;
        DoubleArray x, y, c, bx, by, bc;
        for (int i = 0; i < 400; ++i) {
            const double t = i * 0.025;
            x.push_back(t);
            y.push_back(std::sin(t * 1.7) + 0.2 * std::cos(i * 1.3));
            c.push_back(t);
            bx.push_back(t);
            by.push_back(-1.2);
            bc.push_back(std::sin(t));
        }
        c[200] = NAN;  // one white marker would vanish; its neighbours show the gap
        ScatterSeries discs = newScatterSeries(x, y, DoubleArray(c.begin(), c.end()), 36, 1);
        discs.cMin = 0, discs.cMax = 10;
        addScatterSeries(f.axes, discs);
        addScatterSeries(f.axes, newScatterSeries(bx, by, bc, 100, 3));
        addScatterSeries(f.axes, newScatterSeriesColor({1, 2, 3}, {1.2, 1.2, 1.2}, 100, 1.5, "red"));
        f.axes.colorBar = true;
        f.axes.colorBarMin = 0;
        f.axes.colorBarMax = 10;
        saveFigure(context, std::move(f));
        manifest.push_back("gallery_scatter_values.png distinct=50 colour=ff0000");
    }
    // 4. Both new colour bars: horizontal below the data, banded at the right,
    // over a filled set on a black face.
    {
        Figure f = skyFigure(context, path("gallery_colour_bars.png"), "Horizontal and banded colour bars");
        ContourSet set = skyField(false, 12);
        f.axes.colorBar = true;
        f.axes.colorBarBounds = set.levels;
        f.axes.hColorBar = true;
        f.axes.hColorBarMin = set.levels.front();
        f.axes.hColorBarMax = set.levels.back();
        f.axes.fillFace = true;
        f.axes.faceColor = {0, 0, 0};
        // The bar sits under the raised box, where small tick labels leave it room.
        f.axes.xLabel.clear();
        f.axes.tickFont = 2;
        addContourSet(f.axes, std::move(set));
        saveFigure(context, std::move(f));
        manifest.push_back("gallery_colour_bars.png distinct=12 colour=000000");
    }
    // 5. Background picture: an RGB gradient with a white cross, equal aspect,
    // tick labels in font 2, a line set on top.
    BackgroundPicture picture;
    {
        picture.width = 90;
        picture.height = 45;
        for (int j = 0; j < picture.height; ++j)
            for (int i = 0; i < picture.width; ++i) {
                const bool cross = i == 45 || j == 22;
                picture.rgb.push_back(uint8_t(cross ? 255 : i * 255 / 89));
                picture.rgb.push_back(uint8_t(cross ? 255 : j * 255 / 44));
                picture.rgb.push_back(uint8_t(cross ? 255 : 128));
            }
        picture.xOrigin = 2;
        picture.xStep = 4;
        picture.yOrigin = -88;
        picture.yStep = 4;
        Figure f = skyFigure(context, path("gallery_background.png"), "Background picture, equal aspect, tick font 2");
        f.axes.background = &picture;
        f.axes.equalAspect = true;
        f.axes.tickFont = 2;
        addContourSet(f.axes, skyField(true, 8));
        saveFigure(context, std::move(f));
        manifest.push_back("gallery_background.png distinct=200 colour=ffffff");
    }
    // 6. Styled texts in every font, colours, anchors and line alignments,
    // with rectangles.
    {
        Figure f = newFigure(context, path("gallery_texts.png"));
        f.axes.title = "Styled texts in fonts 0 to 4";
        f.axes.xLimitsSet = f.axes.yLimitsSet = true;
        f.axes.tickFont = 4;
        const ColorRgb colours[5] = {{0, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}, {0.5f, 0, 0.5f}};
        for (int32_t font = 0; font < 5; ++font) {
            TextLabel t;
            t.x = 0.05;
            t.y = 0.9 - font * 0.17;
            t.text = "Font " + std::to_string(font) + ": 21-cm line \xE2\x88\x92" + "12.5\xC2\xB0 (qvTalv)";
            t.font = font;
            t.color = colours[font];
            t.inAxes = true;
            f.axes.texts.push_back(t);
        }
        const TextAlignH across[3] = {TextAlignH::Left, TextAlignH::Center, TextAlignH::Right};
        for (int i = 0; i < 3; ++i) {
            TextLabel t;
            t.x = 0.7;
            t.y = 0.75 - i * 0.3;
            t.text = "anchored\nat the\ncross";
            t.hAlign = across[i];
            t.vAlign = TextAlignV::Middle;
            t.font = 3;
            f.axes.texts.push_back(t);
            AxesRect mark{0.695, 0.705, t.y - 0.01, t.y + 0.01, {1, 0, 0}, {0, 0, 0}, 0};
            f.axes.rects.push_back(mark);
        }
        AxesRect box{0.45, 0.95, 0.02, 0.98, {0.9f, 0.9f, 1.0f}, {0, 0, 1}, 4};
        f.axes.rects.insert(f.axes.rects.begin(), box);
        saveFigure(context, std::move(f));
        manifest.push_back("gallery_texts.png colour=ff0000 colour=0000ff");
    }
    joinAllPngWriters(context.writers);

    const std::string list = folder + "/manifest.txt";
    {
        std::ofstream out(list);
        for (const std::string& line : manifest) {
            const size_t space = line.find(' ');
            out << folder << "/" << line.substr(0, space) << " 1000 3400 800 2300" << line.substr(space) << "\n";
        }
    }
    EXPECT_EQ(qvtest::runPythonOracle("tests/condenser_plots/png_check.py", {list}), 0) << list;
}

}  // namespace
}  // namespace qv
