// The built-in sky chart: it decodes to its pixels, a damaged text fails,
// and the chart figure decodes it once and only when it is shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plot/plot_context.h"
#include "sky/sky_picture.h"
#include "tests/e2e_shell.h"
#include "tests/oracle.h"

namespace {

TEST(SkyPicture, BuiltInChartDecodesToItsPixelsLikeZlib) {
    qv::BackgroundPicture picture;
    ASSERT_TRUE(qvtalv::decodeSkyPicture(qvtalv::kSkyChartHex, picture));
    EXPECT_EQ(picture.width, 1624);
    EXPECT_EQ(picture.height, 812);
    ASSERT_EQ(int64_t(picture.rgb.size()), qvtalv::kSkyPictureBytes);
    // An independent decoder (Python's zlib, which also checks the Adler-32)
    // gives the same bytes.
    const std::string folder = qvtest::freshTestFolder();
    {
        std::ofstream hex(folder + "/chart.hex");
        hex << qvtalv::kSkyChartHex;
        std::ofstream raw(folder + "/chart.rgb", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    }
    const std::string script = folder + "/check.py";
    {
        std::ofstream py(script);
        py << "import sys, zlib\n"
              "hexText = open(sys.argv[1]).read()\n"
              "pixels = zlib.decompress(bytes.fromhex(hexText))\n"
              "sys.exit(0 if pixels == open(sys.argv[2], 'rb').read() else 1)\n";
    }
    EXPECT_EQ(qvtest::runPythonOracle(script, {folder + "/chart.hex", folder + "/chart.rgb"}), 0);
}

TEST(SkyPicture, DamagedTextsFailWithoutTouchingThePicture) {
    const std::string good = qvtalv::kSkyChartHex;
    const std::string cases[] = {
        "",
        "78da0300",                                          // shorter than the frame
        good.substr(0, good.size() / 2),                     // cut short
        "78da" + std::string("ff") + good.substr(6),         // a reserved block type
        "78da0300000000017801",                              // a valid stream of the wrong size
    };
    for (const std::string& text : cases) {
        qv::BackgroundPicture picture;
        EXPECT_FALSE(qvtalv::decodeSkyPicture(text.c_str(), picture)) << text.substr(0, 20);
        EXPECT_TRUE(picture.rgb.empty());
        EXPECT_EQ(picture.width, 0);
    }
}

TEST(SkyPicture, ChartFigureDecodesOnceAndOnlyWhenShown) {
    qv::PlotContext plots;
    qvtalv::SkyState state;
    qv::Figure plain = qvtalv::figureWithBackground(plots, state, "a.png", "label", false);
    EXPECT_EQ(plain.axes.background, nullptr);
    EXPECT_TRUE(state.picture.rgb.empty());
    EXPECT_EQ(plain.axes.yLabel, "label");
    EXPECT_EQ(plain.axes.xMin, 0.0);
    EXPECT_EQ(plain.axes.xMax, 1624.0);
    EXPECT_EQ(plain.axes.yMin, 812.0);  // rows run downward
    EXPECT_EQ(plain.axes.yMax, 0.0);
    ASSERT_EQ(plain.axes.xTicks.size(), 13u);
    EXPECT_EQ(plain.axes.xTickLabels.front(), "0");
    EXPECT_DOUBLE_EQ(plain.axes.xTicks.front(), 1624.0);
    EXPECT_EQ(plain.axes.yTickLabels.back(), "90");
    EXPECT_DOUBLE_EQ(plain.axes.yTicks.back(), 0.0);

    qv::Figure first = qvtalv::figureWithBackground(plots, state, "b.png", "", true);
    ASSERT_NE(first.axes.background, nullptr);
    const uint8_t* pixels = state.picture.rgb.data();
    qv::Figure second = qvtalv::figureWithBackground(plots, state, "c.png", "", true);
    EXPECT_EQ(second.axes.background, &state.picture);
    EXPECT_EQ(state.picture.rgb.data(), pixels);
}

}  // namespace

namespace {

// The chart pixel of a sky position: 24 h at the left edge, +90 at the top.
struct PixelPos {
    int x, y;
};
PixelPos chartPixel(double raH, double decDeg) {
    return {int(1624.0 - raH * 1624.0 / 24.0), int((90.0 - decDeg) * 812.0 / 180.0)};
}

// Pixels within r of a position whose colour passes the test.
template <class Test>
int pixelsNear(const qv::BackgroundPicture& p, PixelPos at, int r, Test test) {
    int n = 0;
    for (int y = at.y - r; y <= at.y + r; ++y)
        for (int x = at.x - r; x <= at.x + r; ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const uint8_t* c = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
            if (test(c[0], c[1], c[2])) ++n;
        }
    return n;
}

TEST(SkyPicture, ChartShowsTheSkyWhereItIs) {
    qv::BackgroundPicture p;
    ASSERT_TRUE(qvtalv::decodeSkyPicture(qvtalv::kSkyChartHex, p));
    auto red = [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; };
    auto blue = [](int r, int g, int b) { return b > 150 && r < 80 && g < 80; };
    auto ink = [](int r, int g, int b) { return r + g + b < 3 * 215; };
    // Cas A (23h23m, +58.8) is drawn red, Cyg A (19h59m, +40.7) and Cen A
    // (13h25m, -43.0) blue, each round its catalogue position.
    EXPECT_GT(pixelsNear(p, chartPixel(23.39, 58.8), 25, red), 20);
    EXPECT_GT(pixelsNear(p, chartPixel(19.99, 40.7), 25, blue), 20);
    EXPECT_GT(pixelsNear(p, chartPixel(13.42, -43.0), 25, blue), 20);
    // The emission contours crowd round the galactic centre (17h46m, -29.0)
    // and leave the north galactic pole (12h51m, +27.1) clear.
    EXPECT_GT(pixelsNear(p, chartPixel(17.76, -29.0), 12, ink), 20);
    EXPECT_EQ(pixelsNear(p, chartPixel(12.86, 27.13), 12, ink), 0);
}

}  // namespace
