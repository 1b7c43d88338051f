// Figures that repeat an earlier one: the comparison that lets a later plot be
// written as a copy of an earlier picture must tell apart any two figures
// that could draw differently, and the copy must be the earlier file's bytes.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "condenser/plots/figure_repeats.h"
#include "plot/figure.h"
#include "plot/png_writers.h"

namespace qvmerk {
namespace {

// A figure with one item of every kind sameFigure compares.
qv::Figure fullFigure() {
    // The values set here must differ from those the change table assigns; a change that assigns
    // the value already present would leave the figures equal and fail the test.
    qv::Figure figure;
    figure.fileName = "a.png";
    qv::Axes& axes = figure.axes;
    axes.title = "title";
    axes.xLabel = "x";
    axes.yLabel = "y";
    axes.xTicks = {0.5, 1.5};
    axes.xTickLabels = {"0", "1"};
    axes.yTicks = {0.0, 32.0};
    axes.yTickLabels = {"0", "32"};
    // The change table indexes this line's third value and the image's fourth, so neither list may
    // get shorter.
    qv::LineSeries line = qv::newLineSeries(DoubleArray{1.0, 2.0, 3.0}, "green");
    line.x = {0.0, 1.0, 2.0};
    qv::addLineSeries(axes, std::move(line));
    qv::HeatImage image = qv::newHeatImage(2, 2, DoubleArray{1.0, 2.0, 3.0, 4.0}, 0.0, 2.0, 0.0, 2.0, 1.0, 4.0);
    image.keptColumns = {0, 1};
    qv::addHeatImage(axes, std::move(image));
    qv::addAxisLine(axes, true, 1.0, qv::ColorRgb{1.0f, 0.0f, 0.0f}, 2.0);
    qv::addTextLabel(axes, 0.5, 0.5, "label");
    axes.rects.push_back(qv::AxesRect{0.0, 1.0, 0.0, 1.0, qv::ColorRgb{0.5f, 0.5f, 0.5f}, qv::ColorRgb{}, 1.0});
    axes.colorBar = true;
    // Must not be empty, because one change removes the last bound.
    axes.colorBarBounds = {0.0, 1.0, 2.0};
    return figure;
}

// Each entry changes one field of a fresh copy. The nextafter entries move a number by the
// smallest possible step, so a comparison with a tolerance fails here. -0.0 == 0.0 holds in C++,
// so the -0 entry asks for a comparison of bits and not of values. A field that is added to the
// figure and affects the drawing needs its own entry here and, if it is a list or an item, a value
// in fullFigure.
TEST(FigureRepeats, EveryDrawnFieldTellsFiguresApart) {
    // One change each; the file name alone is no difference.
    const std::vector<std::pair<const char*, std::function<void(qv::Figure&)>>> changes = {
        {"width", [](qv::Figure& f) { f.width += 1; }},
        {"height", [](qv::Figure& f) { f.height += 1; }},
        {"left", [](qv::Figure& f) { f.left = std::nextafter(f.left, 1.0); }},
        {"top", [](qv::Figure& f) { f.top = 0.8; }},
        {"x limit", [](qv::Figure& f) { f.axes.xMax = 2.0; }},
        {"y limit -0", [](qv::Figure& f) { f.axes.yMin = -0.0; }},
        {"limits set", [](qv::Figure& f) { f.axes.yLimitsSet = true; }},
        {"x tick", [](qv::Figure& f) { f.axes.xTicks[1] = 1.25; }},
        {"y tick count", [](qv::Figure& f) { f.axes.yTicks.push_back(64.0); }},
        {"tick label", [](qv::Figure& f) { f.axes.xTickLabels[0] = "00"; }},
        {"tick rotation", [](qv::Figure& f) { f.axes.xTickRotation = 90.0; }},
        {"ticks right", [](qv::Figure& f) { f.axes.yTicksRight = true; }},
        {"ticks hidden", [](qv::Figure& f) { f.axes.xTicksHidden = true; }},
        {"x label", [](qv::Figure& f) { f.axes.xLabel = "X"; }},
        {"title", [](qv::Figure& f) { f.axes.title += " "; }},
        {"grid", [](qv::Figure& f) { f.axes.grid = !f.axes.grid; }},
        {"frame", [](qv::Figure& f) { f.axes.frame = false; }},
        {"tick font", [](qv::Figure& f) { f.axes.tickFont = 1; }},
        {"face colour", [](qv::Figure& f) { f.axes.faceColor.g = 0.5f; }},
        {"line value", [](qv::Figure& f) { f.axes.lines[0].y[2] = std::nextafter(3.0, 4.0); }},
        {"line x", [](qv::Figure& f) { f.axes.lines[0].x.clear(); }},
        {"line colour", [](qv::Figure& f) { f.axes.lines[0].color.b = 1.0f; }},
        {"line width", [](qv::Figure& f) { f.axes.lines[0].lineWidth = 1.0; }},
        {"marker", [](qv::Figure& f) { f.axes.lines[0].markerKind = 1; }},
        {"line shown", [](qv::Figure& f) { f.axes.lines[0].showLine = false; }},
        {"line count", [](qv::Figure& f) { f.axes.lines.push_back(f.axes.lines[0]); }},
        {"image value NaN", [](qv::Figure& f) { f.axes.images[0].values[3] = NAN; }},
        {"image columns", [](qv::Figure& f) { f.axes.images[0].keptColumns[1] = 3; }},
        {"image range", [](qv::Figure& f) { f.axes.images[0].vMax = 5.0; }},
        {"image levels", [](qv::Figure& f) { f.axes.images[0].levels = 4; }},
        {"image interpolated", [](qv::Figure& f) { f.axes.images[0].interpolate = true; }},
        {"reference line", [](qv::Figure& f) { f.axes.refLines[0].value = 2.0; }},
        {"text", [](qv::Figure& f) { f.axes.texts[0].text = "Label"; }},
        {"text font", [](qv::Figure& f) { f.axes.texts[0].font = 2; }},
        {"text alignment", [](qv::Figure& f) { f.axes.texts[0].hAlign = qv::TextAlignH::Right; }},
        {"rectangle edge", [](qv::Figure& f) { f.axes.rects[0].edgeWidth = 2.0; }},
        {"colour bar", [](qv::Figure& f) { f.axes.colorBar = false; }},
        {"colour bar range", [](qv::Figure& f) { f.axes.colorBarMax = 2.0; }},
        {"colour bar bounds", [](qv::Figure& f) { f.axes.colorBarBounds.pop_back(); }},
        {"horizontal colour bar", [](qv::Figure& f) { f.axes.hColorBar = true; }},
    };
    const qv::Figure base = fullFigure();
    // The name says where the picture goes and not what it shows; two plots with one picture
    // always differ in it, so comparing it would rule out any copy.
    qv::Figure renamed = base;
    renamed.fileName = "b.png";
    EXPECT_TRUE(sameFigure(base, renamed));
    for (const auto& [name, change] : changes) {
        // A new copy for each entry, so that changes do not add up and hide a field that is not
        // compared.
        qv::Figure changed = base;
        change(changed);
        // Both orders are tried because a comparison that walks the first figure's lists alone
        // would miss an extra tick or line in the second.
        EXPECT_FALSE(sameFigure(base, changed)) << name;
        EXPECT_FALSE(sameFigure(changed, base)) << name;
    }
    // A NaN is the same as itself bit for bit.
    qv::Figure withNan = base;
    // With == a NaN differs from itself, and a figure with a NaN in its image could then never be
    // found to repeat.
    withNan.axes.images[0].values[0] = NAN;
    EXPECT_TRUE(sameFigure(withNan, withNan));
}

// Here a figure is compared with itself and must still count as different: for these items the
// comparison has to answer no by their mere presence, which costs a second drawing but never gives
// a wrong copy.
TEST(FigureRepeats, FiguresWithItemsNotComparedAreNeverTheSame) {
    const std::vector<std::pair<const char*, std::function<void(qv::Figure&)>>> items = {
        {"scatter", [](qv::Figure& f) { qv::addScatterSeries(f.axes, qv::ScatterSeries{}); }},
        {"contours", [](qv::Figure& f) { qv::addContourSet(f.axes, qv::ContourSet{}); }},
        {"own record", [](qv::Figure& f) { f.ownRecord = 1; }},
        {"draw hook",
         [](qv::Figure& f) {
             // The hook draws nothing, so it is its presence that counts; what a hook would draw
             // can not be told by comparing two figures.
             f.axes.drawHook = [](qv::Canvas&, const qv::Axes&, double, double, double, double, void*) {};
         }},
    };
    for (const auto& [name, add] : items) {
        // Starts from the full figure, whose other parts are all comparable, so the added item
        // alone decides the result.
        qv::Figure figure = fullFigure();
        add(figure);
        EXPECT_FALSE(sameFigure(figure, figure)) << name;
    }
}

// Returns the whole file unchanged, with no newline conversion. A file that can not be opened
// gives an empty string, so the expected bytes must not be empty for a comparison to mean
// anything.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes copyPictureFile through its three outcomes: a copy made, an earlier picture that can not
// be read (false), and a later name that can not be written (true, with the failure sent to the
// pool's handler).
TEST(FigureRepeats, ACopyHoldsTheEarlierPictureAndReplacesAnOldFile) {
    // The process id keeps test programs running at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvmerk_repeats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string from = (dir / "from.png").string(), to = (dir / "to.png").string();
    // The length is given, so the string takes exactly the 8 signature bytes. They include a
    // carriage return and line feed, which a copy in text mode could alter.
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    // As 7 is odd, k * 7 runs through all 256 byte values, zero included, before repeating; the
    // file has 100,008 bytes in all.
    for (int k = 0; k < 100000; ++k) bytes.push_back(char(k * 7));
    // The unnamed stream is closed at the end of its statement, so the bytes are in the file
    // before the copy starts.
    std::ofstream(from, std::ios::binary) << bytes;
    std::ofstream(to, std::ios::binary) << "old picture";
    qv::PngWriterPool pool;
    std::vector<std::string> failures;
    // Collects the names of failed writes, which the last step compares with the one name that has
    // to fail.
    pool.onFailure = [&](const String& name) { failures.push_back(name); };
    EXPECT_TRUE(copyPictureFile(pool, from, to));
    // Read directly after the call, so the copy must be complete when copyPictureFile returns.
    EXPECT_EQ(readBytes(to), bytes);
    EXPECT_EQ(readBytes(from), bytes);
    EXPECT_TRUE(failures.empty());
    // A missing earlier picture: nothing copied, the later one is to be drawn.
    EXPECT_FALSE(copyPictureFile(pool, (dir / "missing.png").string(), (dir / "other.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "other.png"));
    // A name that can not take a file goes to the failure handler.
    std::filesystem::create_directories(dir / "taken.png");
    // A folder already has this name. The result is still true, because the earlier picture could
    // be read: drawing the plot again would fail on the same name, so the caller is not told to do
    // that.
    EXPECT_TRUE(copyPictureFile(pool, from, (dir / "taken.png").string()));
    EXPECT_EQ(failures, std::vector<std::string>{(dir / "taken.png").string()});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qvmerk
