// Generates sky/sky_chart_data.cpp: the sky mapper's built-in 1624 x 812
// chart of the radio sky, right ascension 24 h at the left edge to 0 h at the
// right, declination +90 at the top to -90 at the bottom (pixel column c at
// right ascension (1624 - c) / 67.67 h, row r at declination 90 - r / 4.511).
//
// What it shows, from public facts only: contour lines of a smooth model of
// the galaxy's radio emission (a thin disc, a wider layer, the central bulge
// and the Cygnus region, all in galactic coordinates from the J2000 galactic
// pole), the ecliptic, and the bright radio sources of about 40 Jy or more at
// 1.4 GHz at their catalogue positions (galactic sources red, others blue),
// with neutral captions. The pixels are stored as hexadecimal digits of a
// zlib stream (header 78 DA, one DEFLATE stream, Adler-32).
//
// The drawing uses the suite's own canvas, fonts and deflate, and only
// deterministic arithmetic, so two runs give the same bytes.
//
// Usage: qv_skychart <output folder>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "codec/checksums.h"
#include "codec/deflate.h"
#include "plot/canvas.h"
#include "plot/fonts.h"
#include "runtime/units.h"

namespace {

constexpr int kWidth = 1624;
constexpr int kHeight = 812;
using qv::kDegToRad;
using qv::kPi;
constexpr double kPxPerHour = kWidth / 24.0;
constexpr double kPxPerDeg = kHeight / 180.0;
// J2000 galactic pole and the galactic longitude of the celestial pole.
constexpr double kPoleRa = 192.85948 * kDegToRad;
constexpr double kPoleDec = 27.12825 * kDegToRad;
constexpr double kNcpLongitude = 122.93192;
// Obliquity of the ecliptic, J2000.
constexpr double kObliquity = 23.4392911 * kDegToRad;

double pixelX(double raHours) { return kWidth - raHours * kPxPerHour; }
double pixelY(double decDeg) { return (90.0 - decDeg) * kPxPerDeg; }

// Galactic longitude (-180..180) and latitude of an equatorial position, degrees.
void galactic(double raRad, double decRad, double& l, double& b) {
    const double d = raRad - kPoleRa;
    const double sinB = std::sin(decRad) * std::sin(kPoleDec) + std::cos(decRad) * std::cos(kPoleDec) * std::cos(d);
    b = std::asin(sinB) / kDegToRad;
    const double y = std::cos(decRad) * std::sin(d);
    const double x = std::sin(decRad) * std::cos(kPoleDec) - std::cos(decRad) * std::sin(kPoleDec) * std::cos(d);
    l = kNcpLongitude - std::atan2(y, x) / kDegToRad;
    while (l > 180.0) l -= 360.0;
    while (l <= -180.0) l += 360.0;
}

// A smooth model of the galactic radio emission, in arbitrary kelvin-like
// units: 3 of sky background plus a thin disc brightest toward the centre, a
// wider layer, the central bulge and the Cygnus region.
double emission(double l, double b) {
    const double disc = 30.0 * std::exp(-(b / 3.0) * (b / 3.0)) * (0.3 + 0.7 * std::exp(-(l / 55.0) * (l / 55.0)));
    const double layer = 7.0 * std::exp(-(b / 18.0) * (b / 18.0)) * (0.5 + 0.5 * std::exp(-(l / 90.0) * (l / 90.0)));
    const double bulge = 45.0 * std::exp(-(l / 12.0) * (l / 12.0) - (b / 5.0) * (b / 5.0));
    const double dl = l - 80.0;
    const double cygnus = 14.0 * std::exp(-(dl / 7.0) * (dl / 7.0) - (b / 3.0) * (b / 3.0));
    return 3.0 + disc + layer + bulge + cygnus;
}

// Contour level of a brightness: one level per factor 1.45 above the background.
int level(double t) { return int(std::floor(std::log(t / 3.0) / std::log(1.45))); }

qv::ColorRgb levelColor(int k) {
    const double f = k < 0 ? 0.0 : (k > 8 ? 1.0 : k / 8.0);
    return {float(0.55 - 0.15 * f), float(0.65 - 0.45 * f), float(0.90 - 0.60 * f)};
}

struct Source {
    const char* name;
    double raH, raM, raS;
    double decSign, decD, decM, decS;
    int fluxJy;  // approximate, 1.4 GHz
    bool galacticSource;
    bool captionLeft = false;  // caption left of the ellipse, clear of a neighbour
};
const Source kSources[] = {
    {"Cas A", 23, 23, 24.0, 1, 58, 48, 54, 1700, true},
    {"Cyg A", 19, 59, 28.4, 1, 40, 44, 2, 1590, false},
    {"Cen A", 13, 25, 27.6, -1, 43, 1, 9, 1330, false},
    {"Tau A", 5, 34, 31.9, 1, 22, 0, 52, 875, true},
    {"Ori A", 5, 35, 17.3, -1, 5, 23, 28, 400, true},
    {"Vir A", 12, 30, 49.4, 1, 12, 23, 28, 214, false},
    {"IC 443", 6, 17, 0.0, 1, 22, 34, 0, 160, true, true},
    {"Pup A", 8, 24, 7.0, -1, 42, 59, 48, 130, true},
    {"For A", 3, 22, 41.7, -1, 37, 12, 30, 125, false},
    {"Pic A", 5, 19, 49.7, -1, 45, 46, 44, 66, false},
    {"Her A", 16, 51, 8.1, 1, 4, 59, 33, 45, false},
    {"3C 273", 12, 29, 6.7, 1, 2, 3, 9, 45, false},
    {"Hya A", 9, 18, 5.7, -1, 12, 5, 44, 43, false},
};

void fillBackground(qv::Canvas& canvas) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) qv::setPixel(canvas, x, y, {0.985f, 0.985f, 0.97f});
}

void drawGraticule(qv::Canvas& canvas) {
    const qv::ColorRgb grey{0.88f, 0.88f, 0.88f};
    for (int h = 0; h <= 24; h += 2) {
        const int x = int(std::lround(pixelX(h)));
        for (int y = 0; y < kHeight; ++y) qv::setPixel(canvas, x < kWidth ? x : kWidth - 1, y, grey);
    }
    for (int d = -75; d <= 75; d += 15) {
        const int y = int(std::lround(pixelY(d)));
        for (int x = 0; x < kWidth; ++x) qv::setPixel(canvas, x, y, grey);
    }
}

void drawEmissionContours(qv::Canvas& canvas) {
    std::vector<int> levels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const double dec = (90.0 - (y + 0.5) / kPxPerDeg) * kDegToRad;
        for (int x = 0; x < kWidth; ++x) {
            const double ra = (kWidth - (x + 0.5)) / kPxPerHour * 15.0 * kDegToRad;
            double l = 0.0, b = 0.0;
            galactic(ra, dec, l, b);
            levels[size_t(y) * kWidth + x] = level(emission(l, b));
        }
    }
    for (int y = 0; y + 1 < kHeight; ++y)
        for (int x = 0; x + 1 < kWidth; ++x) {
            const int k = levels[size_t(y) * kWidth + x];
            const int right = levels[size_t(y) * kWidth + x + 1];
            const int down = levels[size_t(y + 1) * kWidth + x];
            if (k != right || k != down) {
                const int top = k > right ? (k > down ? k : down) : (right > down ? right : down);
                qv::setPixel(canvas, x, y, levelColor(top));
            }
        }
}

void drawEcliptic(qv::Canvas& canvas) {
    const qv::ColorRgb olive{0.55f, 0.5f, 0.0f};
    const double step = 0.25;
    for (double lambda = 0.0; lambda < 360.0; lambda += step) {
        // Dashes of 3 degrees with gaps of 2.
        if (std::fmod(lambda, 5.0) >= 3.0) continue;
        double xs[2], ys[2];
        for (int e = 0; e < 2; ++e) {
            const double lam = (lambda + e * step) * kDegToRad;
            double ra = std::atan2(std::sin(lam) * std::cos(kObliquity), std::cos(lam)) / kDegToRad;
            if (ra < 0.0) ra += 360.0;
            const double dec = std::asin(std::sin(kObliquity) * std::sin(lam)) / kDegToRad;
            xs[e] = pixelX(ra / 15.0);
            ys[e] = pixelY(dec);
        }
        if (std::fabs(xs[1] - xs[0]) > kWidth / 2) continue;  // the wrap at 0 h
        qv::drawThickLine(canvas, xs[0], ys[0], xs[1], ys[1], 3.0);
    }
    qv::blendCoverage(canvas, olive);
    qv::drawText(canvas, pixelX(14.5), pixelY(-14.5) + 12.0, "Ecliptic", 3, olive, 0.0, qv::TextAlignH::Center,
                 qv::TextAlignV::Top, qv::LineAlign::Left);
}

void drawSources(qv::Canvas& canvas) {
    for (const Source& s : kSources) {
        const double ra = s.raH + s.raM / 60.0 + s.raS / 3600.0;
        const double dec = s.decSign * (s.decD + s.decM / 60.0 + s.decS / 3600.0);
        const double cx = pixelX(ra), cy = pixelY(dec);
        const double r = 7.0 + 5.0 * std::log10(s.fluxJy / 40.0);
        const qv::ColorRgb color = s.galacticSource ? qv::ColorRgb{0.8f, 0.0f, 0.0f} : qv::ColorRgb{0.0f, 0.1f, 0.8f};
        const int n = 72;
        for (int i = 0; i < n; ++i) {
            const double a0 = 2.0 * kPi * i / n, a1 = 2.0 * kPi * (i + 1) / n;
            qv::drawThickLine(canvas, cx + 1.6 * r * std::cos(a0), cy + r * std::sin(a0), cx + 1.6 * r * std::cos(a1),
                              cy + r * std::sin(a1), 3.0);
        }
        qv::blendCoverage(canvas, color);
        const std::string caption = std::string(s.name) + "  " + std::to_string(s.fluxJy) + " Jy";
        if (s.captionLeft)
            qv::drawText(canvas, cx - 1.6 * r - 5.0, cy, caption, 3, color, 0.0, qv::TextAlignH::Right,
                         qv::TextAlignV::Middle, qv::LineAlign::Left);
        else
            qv::drawText(canvas, cx + 1.6 * r + 5.0, cy, caption, 3, color, 0.0, qv::TextAlignH::Left,
                         qv::TextAlignV::Middle, qv::LineAlign::Left);
    }
}

void drawCaptions(qv::Canvas& canvas) {
    const qv::ColorRgb ink{0.2f, 0.2f, 0.2f};
    qv::drawText(canvas, kWidth / 2.0, 6.0,
                 "Radio sky: modelled galactic emission contours, ecliptic (dashed), sources of about 40 Jy or more",
                 3, ink, 0.0, qv::TextAlignH::Center, qv::TextAlignV::Top, qv::LineAlign::Left);
    qv::drawText(canvas, kWidth / 2.0, kHeight - 6.0,
                 "Source positions J2000 from public catalogues; flux densities approximate, 1.4 GHz; "
                 "red: in the galaxy, blue: beyond it",
                 3, ink, 0.0, qv::TextAlignH::Center, qv::TextAlignV::Bottom, qv::LineAlign::Left);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_skychart <output folder>\n");
        return 2;
    }
    qv::Canvas canvas;
    qv::resizeCanvas(canvas, kWidth, kHeight);
    fillBackground(canvas);
    drawGraticule(canvas);
    drawEmissionContours(canvas);
    drawEcliptic(canvas);
    drawSources(canvas);
    drawCaptions(canvas);

    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        float v = canvas.rgb[i];
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        pixels[i] = uint8_t(std::lround(v * 255.0f));
    }
    qv::ByteArray stream = {0x78, 0xDA};
    qv::deflateFixed(pixels.data(), int64_t(pixels.size()), stream, 2);
    const uint32_t adler = qv::adler32(pixels.data(), int64_t(pixels.size()));
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(uint8_t(adler >> shift));

    const std::string path = std::string(argv[1]) + "/sky_chart_data.cpp";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "can not write %s\n", path.c_str());
        return 1;
    }
    std::fprintf(out,
                 "// Generated by tools/skychart: the built-in chart of the radio sky as hex\n"
                 "// digits of a zlib stream; do not edit by hand.\n"
                 "#include \"sky/sky_picture.h\"\n\nnamespace qvtalv {\n\nextern const char kSkyChartHex[] =\n");
    static const char kDigits[] = "0123456789abcdef";
    const size_t perLine = 64;
    for (size_t i = 0; i < stream.size(); i += perLine) {
        std::string line = "    \"";
        for (size_t j = i; j < i + perLine && j < stream.size(); ++j) {
            line += kDigits[stream[j] >> 4];
            line += kDigits[stream[j] & 15];
        }
        line += "\"\n";
        std::fputs(line.c_str(), out);
    }
    std::fprintf(out, "    ;\n\n}  // namespace qvtalv\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
