// drawText speed on the texts every figure draws: short tick labels, an axis
// label, a wide title line, a three-line axis label turned a quarter turn and
// tick labels turned 45 degrees, each drawn many times at places spread over a
// canvas of a 1920 x 1440 figure with its margin (so that, as in a program,
// most canvas lines a text paints are not in the cache). Prints the best time
// per call of each case and of the whole mix.
// Run: build/bench/text_bench [runs] [only this case]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plot/canvas.h"
#include "plot/fonts.h"

namespace {

struct Case {
    const char* name;
    std::string text;
    uint32_t font;
    double angle;
    qv::TextAlignH hAlign;
    qv::TextAlignV vAlign;
    qv::LineAlign lines;
    int calls;  // calls per figure in a typical mix
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int only = argc > 2 ? atoi(argv[2]) : -1;  // time only this case (0-based), for profiling
    using H = qv::TextAlignH;
    using V = qv::TextAlignV;
    using L = qv::LineAlign;
    const Case cases[] = {
        {"tick label \"0\"", "0", 0, 0.0, H::Center, V::Top, L::Left, 6},
        {"tick label \"-200\"", "\xE2\x88\x92" "200", 0, 0.0, H::Center, V::Top, L::Left, 6},
        {"axis label", "Galactic Longitude (degrees)", 0, 0.0, H::Center, V::Top, L::Left, 1},
        {"title, font 1", "  bench29p00.0Gal.npz           ModelObs          (qvBrin)", 1, 0.0, H::Center,
         V::Bottom, L::Centered, 1},
        {"3-line label at 90", "AntXTVT Average Velocity Spectrum\nbench29p00.0Gal.npz\nModelObs (qvBrin)", 0,
         90.0, H::Center, V::Bottom, L::Centered, 1},
        {"tick label at 45", "2,000  17:33", 0, 45.0, H::Right, V::Top, L::Left, 4},
        {"tick label at 90", "7,506  11:10", 0, 90.0, H::Right, V::Middle, L::Left, 4},
    };
    qv::Canvas canvas;
    if (!qv::resizeCanvas(canvas, 2620, 1840)) {
        std::fprintf(stderr, "no canvas\n");
        return 1;
    }
    const int reps = 200;
    double mix = 0.0;
    int index = -1;
    for (const Case& c : cases) {
        if (++index != only && only >= 0) continue;
        double best = 1e300;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < reps; ++k)
                qv::drawText(canvas, 300.25 + (k * 397) % 1900, 300.5 + (k * 211) % 1200, c.text, c.font, qv::ColorRgb{0.0f, 0.0f, 0.0f},
                             c.angle, c.hAlign, c.vAlign, c.lines);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count() / reps);
        }
        mix += best * c.calls;
        std::printf("%-26s %9.2f us per call\n", c.name, best * 1e6);
    }
    std::printf("%-26s %9.2f us per figure\n", "typical figure's texts", mix * 1e6);
    return 0;
}
