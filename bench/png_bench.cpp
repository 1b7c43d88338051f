// PNG encoding speed: our encoder (writePng / encodePng) against libpng at
// compression level 1, on the pixels of two typical plots:
//   - a heat map of 256 samples by 8640 frequency bins in the axes box of a
//     1920 x 1440 figure, with colour bar, frame and tick labels;
//   - a line plot with grid, a noisy spectrum line and tick labels.
// The pictures are synthetic but drawn the way the renderer draws: colours
// through the colour map, anti-aliased lines, trimmed with a white border.
// Speed is counted in raw RGB megabytes (width x height x 3) per second.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "codec/png.h"

namespace {

using qv::ByteArray;

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    ByteArray rgb;

    void set(int x, int y, const uint8_t c[3]) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::memcpy(&rgb[(size_t(y) * width + x) * 3], c, 3);
    }
    // Blends colour c over the pixel with coverage a (0..1).
    void blend(int x, int y, const uint8_t c[3], double a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
        a = std::min(a, 1.0);
        uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] + a * (c[k] - p[k]) + 0.5);
    }
};

Picture whitePicture(const std::string& name, int width, int height) {
    Picture p;
    p.name = name;
    p.width = width;
    p.height = height;
    p.rgb.assign(size_t(width) * height * 3, 255);
    return p;
}

const uint8_t kBlack[3] = {0, 0, 0};
const uint8_t kGrid[3] = {176, 176, 176};

// The colour map of the heat images: sqrt, cube and clipped sine of v in 256 steps.
void colorMap(double v, uint8_t out[3]) {
    double q = std::floor(std::min(std::max(v, 0.0), 1.0) * 255 + 0.5) / 255;
    double c[3] = {std::sqrt(q), q * q * q, std::max(0.0, std::sin(2 * M_PI * q))};
    for (int k = 0; k < 3; ++k) out[k] = uint8_t(c[k] * 255 + 0.5);
}

// An anti-aliased segment of the given width with round caps.
void drawLine(Picture& p, double x0, double y0, double x1, double y1, double width, const uint8_t c[3]) {
    double half = width / 2;
    int rx0 = int(std::floor(std::min(x0, x1) - half - 1)), rx1 = int(std::ceil(std::max(x0, x1) + half + 1));
    int ry0 = int(std::floor(std::min(y0, y1) - half - 1)), ry1 = int(std::ceil(std::max(y0, y1) + half + 1));
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = ry0; y <= ry1; ++y) {
        for (int x = rx0; x <= rx1; ++x) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            double t = len2 > 0 ? std::min(1.0, std::max(0.0, (px * dx + py * dy) / len2)) : 0;
            double d = std::hypot(px - t * dx, py - t * dy);
            p.blend(x, y, c, half + 0.5 - d);
        }
    }
}

// Text-like ink: rows of small glyph boxes with anti-aliased strokes.
void drawFakeText(Picture& p, int x, int y, int chars, std::mt19937& rng) {
    for (int i = 0; i < chars; ++i) {
        int gx = x + i * 24;
        for (int s = 0; s < 3; ++s) {
            double ax = gx + rng() % 18, ay = y + rng() % 36;
            double bx = gx + rng() % 18, by = y + rng() % 36;
            drawLine(p, ax, ay, bx, by, 3.5, kBlack);
        }
    }
}

void drawFrame(Picture& p, int left, int top, int right, int bottom) {
    drawLine(p, left, top, right, top, 3.33, kBlack);
    drawLine(p, left, bottom, right, bottom, 3.33, kBlack);
    drawLine(p, left, top, left, bottom, 3.33, kBlack);
    drawLine(p, right, top, right, bottom, 3.33, kBlack);
}

void drawTicksAndLabels(Picture& p, int left, int top, int right, int bottom, std::mt19937& rng) {
    for (int i = 0; i <= 8; ++i) {
        double x = left + (right - left) * i / 8.0;
        drawLine(p, x, bottom, x, bottom + 14.6, 3.33, kBlack);
        drawFakeText(p, int(x) - 60, bottom + 30, 5, rng);
    }
    for (int i = 0; i <= 6; ++i) {
        double y = bottom - (bottom - top) * i / 6.0;
        drawLine(p, left - 14.6, y, left, y, 3.33, kBlack);
        drawFakeText(p, left - 160, int(y) - 18, 5, rng);
    }
    drawFakeText(p, (left + right) / 2 - 500, bottom + 110, 42, rng);  // x label
    drawFakeText(p, (left + right) / 2 - 400, top - 90, 33, rng);     // title
}

// 256 samples (columns) by 8640 bins (rows): a noisy baseline, a drifting
// hydrogen line and a few bright interference rows, drawn cell by cell.
Picture heatMapPicture() {
    const int samples = 256, bins = 8640;
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 0.04);
    std::vector<double> cells(size_t(samples) * bins);
    for (int s = 0; s < samples; ++s) {
        double centre = 4300 + 900 * std::sin(s * 0.02);
        for (int b = 0; b < bins; ++b) {
            double line = 0.45 * std::exp(-0.5 * std::pow((b - centre) / 140.0, 2));
            double tilt = 0.25 + 0.1 * b / bins;
            double spike = (b % 1777 == 3) ? 0.5 : 0.0;
            cells[size_t(s) * bins + b] = tilt + line + spike + noise(rng);
        }
    }
    Picture p = whitePicture("heat map", 1900, 1392);
    int left = 240, top = 130, right = 1520, bottom = 1172;
    for (int r = top; r < bottom; ++r) {
        int bin = int(double(bottom - r - 0.5) / (bottom - top) * bins);
        for (int c = left; c < right; ++c) {
            int s = int(double(c + 0.5 - left) / (right - left) * samples);
            uint8_t color[3];
            colorMap(cells[size_t(s) * bins + bin], color);
            p.set(c, r, color);
        }
    }
    // Colour bar.
    for (int r = top; r < bottom; ++r) {
        uint8_t color[3];
        colorMap(1.0 - double(r - top) / (bottom - top), color);
        for (int c = 1600; c < 1656; ++c) p.set(c, r, color);
    }
    for (int i = 0; i <= 5; ++i) drawFakeText(p, 1700, top + i * (bottom - top) / 5 - 18, 4, rng);
    drawFrame(p, left, top, right, bottom);
    drawTicksAndLabels(p, left, top, right, bottom, rng);
    return p;
}

// A spectrum of 8640 points as a blue line over a grid.
Picture linePlotPicture() {
    std::mt19937 rng(2);
    std::normal_distribution<double> noise(0.0, 0.02);
    Picture p = whitePicture("line plot", 1880, 1380);
    int left = 240, top = 130, right = 1720, bottom = 1170;
    for (int i = 1; i < 8; ++i) {
        double x = left + (right - left) * i / 8.0;
        drawLine(p, x, top, x, bottom, 3.33, kGrid);
    }
    for (int i = 1; i < 6; ++i) {
        double y = top + (bottom - top) * i / 6.0;
        drawLine(p, left, y, right, y, 3.33, kGrid);
    }
    const uint8_t blue[3] = {0, 0, 255};
    const uint8_t green[3] = {0, 128, 0};
    const int points = 8640;
    double lastX = -1e9, lastY = -1e9;
    double prevX = 0, prevY = 0;
    for (int i = 0; i < points; ++i) {
        double v = 0.3 + 0.5 * std::exp(-0.5 * std::pow((i - 4300) / 150.0, 2)) + noise(rng);
        double x = left + (right - left) * double(i) / (points - 1);
        double y = bottom - (bottom - top) * v;
        if (std::fabs(x - lastX) < 0.3 && std::fabs(y - lastY) < 0.3) continue;
        if (i > 0) drawLine(p, prevX, prevY, x, y, 6.25, blue);
        prevX = lastX = x;
        prevY = lastY = y;
    }
    for (int i = 0; i < 200; ++i) {
        double x0 = left + (right - left) * i / 200.0, x1 = left + (right - left) * (i + 1) / 200.0;
        drawLine(p, x0, bottom - 200 - 80 * std::sin(i * 0.05), x1, bottom - 200 - 80 * std::sin((i + 1) * 0.05),
                 6.25, green);
    }
    drawFrame(p, left, top, right, bottom);
    drawTicksAndLabels(p, left, top, right, bottom, rng);
    return p;
}

// libpng at compression level 1, to memory or to a file.
struct MemoryOut {
    ByteArray bytes;
};

void pngMemoryWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<MemoryOut*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + length);
}

void pngMemoryFlush(png_structp) {}

bool libpngEncode(const Picture& p, FILE* file, MemoryOut* memory, int filters) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file)
        png_init_io(png, file);
    else
        png_set_write_fn(png, memory, pngMemoryWrite, pngMemoryFlush);
    png_set_compression_level(png, 1);
    if (filters != 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, uint32_t(p.width), uint32_t(p.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, qv::kPngPixelsPerMetre, qv::kPngPixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y) png_write_row(png, p.rgb.data() + size_t(y) * p.width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Best of several runs, in seconds.
template <typename F>
double bestTime(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        double t0 = seconds();
        f();
        best = std::min(best, seconds() - t0);
    }
    return best;
}

long fileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    return size;
}

void benchPicture(const Picture& p, const std::string& dir, int runs) {
    const double megabytes = double(p.width) * p.height * 3 / 1e6;
    std::printf("\n%s: %d x %d pixels, %.2f MB of RGB\n", p.name.c_str(), p.width, p.height, megabytes);

    // Encoding alone, into memory.
    ByteArray ours;
    double oursMemory = bestTime(runs, [&] {
        ours.clear();
        qv::encodePng(p.rgb.data(), p.width, p.height, ours);
    });
    MemoryOut theirs;
    double libpngMemory = bestTime(runs, [&] {
        theirs.bytes.clear();
        libpngEncode(p, nullptr, &theirs, 0);
    });
    MemoryOut subUp;
    double libpngSubUp = bestTime(runs, [&] {
        subUp.bytes.clear();
        libpngEncode(p, nullptr, &subUp, PNG_FILTER_SUB | PNG_FILTER_UP);
    });
    std::printf("  to memory  ours        %8.1f MB/s  %9zu bytes\n", megabytes / oursMemory, ours.size());
    std::printf("  to memory  libpng L1   %8.1f MB/s  %9zu bytes  (default filters)\n", megabytes / libpngMemory,
                theirs.bytes.size());
    std::printf("  to memory  libpng L1   %8.1f MB/s  %9zu bytes  (Sub and Up filters only)\n",
                megabytes / libpngSubUp, subUp.bytes.size());
    std::printf("  speed ratio ours / libpng L1 (default filters): %.2f\n", libpngMemory / oursMemory);

    // The whole write of a file, as the writer threads do it.
    std::string stem = p.name;
    std::replace(stem.begin(), stem.end(), ' ', '_');
    std::string oursPath = dir + "/bench_" + stem + "_ours.png";
    std::string theirsPath = dir + "/bench_" + stem + "_libpng.png";
    // writePng alone: the pixel copy it consumes is made outside the timing.
    double oursFile = 1e30;
    for (int i = 0; i < runs; ++i) {
        qv::PngJob job;
        job.rgb = p.rgb;
        job.width = p.width;
        job.height = p.height;
        job.fileName = oursPath;
        double t0 = seconds();
        qv::writePng(job);
        oursFile = std::min(oursFile, seconds() - t0);
    }
    bool opened = true;
    double libpngFile = bestTime(runs, [&] {
        FILE* f = std::fopen(theirsPath.c_str(), "wb");
        if (f == nullptr) {
            opened = false;
            return;
        }
        libpngEncode(p, f, nullptr, 0);
        std::fclose(f);
    });
    if (!opened) {
        std::fprintf(stderr, "Can not write %s\n", theirsPath.c_str());
        std::exit(1);
    }
    std::printf("  to a file  ours        %8.1f MB/s  %9ld bytes\n", megabytes / oursFile, fileSize(oursPath));
    std::printf("  to a file  libpng L1   %8.1f MB/s  %9ld bytes\n", megabytes / libpngFile, fileSize(theirsPath));
    std::printf("  speed ratio ours / libpng L1 (files): %.2f\n", libpngFile / oursFile);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    // The folder for the written files is made when missing.
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "Can not make the folder %s\n", dir.c_str());
        return 1;
    }
    std::printf("PNG encoding, best of %d runs; files in %s\n", runs, dir.c_str());
    benchPicture(heatMapPicture(), dir, runs);
    benchPicture(linePlotPicture(), dir, runs);

    // saveFigure end to end (render + trim + encode of a 256 x 8640 heat map)
    // is timed in figure_bench.cpp once the renderer exists; see CMakeLists.txt.
    return 0;
}
